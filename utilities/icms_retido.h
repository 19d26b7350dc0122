#pragma once

// Retained ICMS (tax substitution) of an invoice item, its own-operation variant, and the monthly average of
// a quantity. Percentages are numbers such as 18 for 18 %. Money is rounded to two decimals with halves away
// from zero.

#include <QString>

#include "platform/rtl/date_time.h"

// The three outputs are set to 0 first. UFRevenda is the dealer's state (two letters, from the session).
// With an average tax burden (PPctCargaTribMedia > 0) an ICMS_Interestadual of 0 raises rtl::Exception and
// leaves the outputs at 0.
void CalculaICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI, double Pct_Margem_Lucro,
                       double Base_ICMS_Retido, double Valor_Total_Item, double Aliquota_ICMS, double Aliq_ICMS_Retido,
                       double ICMS_Interestadual, const QString& PSuframa, double ValorTotalItemICMSNormal,
                       double PPctCargaTribMedia, bool PUtilizaSuframaNordeste, const QString& PSomaIPIICMSCalcST,
                       double PctBaseICMSRetido, const QString& UFRevenda, double& BaseF_ICMS_Retido,
                       double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria);

// The own-operation variant. A negative Valor_ICMS_Retido means no retention (the caller clears it).
void CalculaICMSRetidoOP(double Aliquota_ICMS_Ret, double Pct_Margem_Lucro, double Valor_Total_Item,
                         double Base_ICMS_Operacao_Propria, double quantidade, double& Basef_ICMS_Retido,
                         double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria);

// The quantity per month (30 days, at least one month) from the start date to the reference date, rounded
// to the nearest whole number (halves to the even neighbour); 0 for a quantity of 0 or less.
int CalculaMediaMensal(int quantidade, rtl::TDateTime referencia, rtl::TDateTime inicio);
