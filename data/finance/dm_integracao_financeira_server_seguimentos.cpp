// The follow-ups of a new invoice in the financial-integration module: the customer's purchase statistics, the
// index and the due date of the purchase payable of a new vehicle (or its re-installment by the commercialization
// policy) and the due date of the payable of a used vehicle under bank guarantee. Reads are not guarded; each
// update ignores its own error and leaves Erro alone.
#include <algorithm>
#include <cmath>

#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace dal;
using namespace fin;

namespace {

// A first invoice is recorded over a stored value this close to zero.
constexpr double kPrimeiraFaturaZero = 0.001;

// Builds the where clause by enterprise and dealer that FIN_PARAMETRO, FIN_BANCO and FIN_TITULO
// lookups share.
QString ChaveRevenda(int Empresa, int Revenda) {
    return QStringLiteral(" where EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") +
           SqlInteiro(Revenda);
}

// What the due-date rules of a vehicle payable are made of (parameters or the commercialization kind).
struct TRegraVencimento {
    // Zero and empty defaults stand when no source has a rule. A failed Le leaves values from an
    // earlier read in place.
    int Dias = 0, Politica = 0, Carencia = 0;
    QString TipoDias;

    // The four values of the row when its days or its policy is set; whether they were.
    bool Le(TDataSet* ds, const QString& prefixo) {
        TField* dias = ds->FieldByName(prefixo + QStringLiteral("DIAS_VENCIMENTO_VEICULO"));
        TField* politica = ds->FieldByName(prefixo + QStringLiteral("POLITICA_COMERCIALIZACAO"));
        // Only days or a policy make a row a rule. For example, a row with both null but a grace
        // of 5 reads nothing and changes nothing.
        if (dias->IsNull() && politica->IsNull()) return false;
        Dias = dias->AsInteger();
        Politica = politica->AsInteger();
        TipoDias = ds->FieldByName(prefixo + QStringLiteral("TIPO_DIAS_VENCIMENTO"))->AsString();
        Carencia = ds->FieldByName(prefixo + QStringLiteral("DIAS_CARENCIA"))->AsInteger();
        return true;
    }
};

// The payable a follow-up changes: "where EMPRESA = ... and TIPO = 'CP'" of the row's dealer, customer, number
// and duplicate.
QString CondicaoTituloPagar(int Empresa, TDataSet* ds) {
    // The dealer, customer, number and duplicate come from the current row of ds, not from the
    // caller's dealer.
    auto v = [ds](const char* c) { return ds->FieldByName(QLatin1String(c)); };
    return QStringLiteral(" where EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") +
           SqlInteiroOuNulo(v("REVENDA")->Value()) + QStringLiteral(" and CLIENTE = ") +
           SqlInteiroOuNulo(v("CLIENTE")->Value()) + QStringLiteral(" and TITULO = ") +
           SqlInteiroOuNulo(v("TITULO")->Value()) + QStringLiteral(" and DUPLICATA = ") +
           SqlTexto(v("DUPLICATA")->AsString()) + QStringLiteral(" and TIPO = 'CP'");
}

} // namespace

// Runs one statement. A std::exception goes to RepassaConflito instead of propagating from here,
// while exceptions of other types are not caught.
void TdmIntegracaoFinanceiraServer::ExecutaIgnorando(const QString& texto) {
    try {
        ExecutaComando(texto);
    } catch (const std::exception& e) {
        RepassaConflito(e);
    }
}

// sdsIntegraFinanceiro is reused by every command, so it is closed before its text is replaced.
void TdmIntegracaoFinanceiraServer::ExecutaComando(const QString& texto) {
    sdsIntegraFinanceiro->Close();
    sdsIntegraFinanceiro->SetCommandText(texto);
    sdsIntegraFinanceiro->ExecSQL(true);
}

// --- the customer -----------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::AtualizaEstatisticaCliente(int Cliente, const QString& BancoDados,
                                                               rtl::TDateTime Data) {
    // The sale kind is judged by the first invoice row only.
    cdsInformacaoNota->First();
    const bool vendaNormal =
        cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("S") &&
        cdsInformacaoNota->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO"))->AsString() == QLatin1String("N");
    const QString cliente = QStringLiteral(" where CLIENTE = ") + SqlInteiro(Cliente);
    const QString data = SqlData(BancoDados, Data);

    // The invoice statistics: receivables of a normal sale only.
    if (vendaNormal && ValorTotalFaturado > 0) {
        // Invoice statistics change only when the customer already has a FAT_CLIENTE row.
        AbreConsulta(sdsAuxiliar, QStringLiteral("select VAL_PRIMEIRA_FATURA, VAL_MAIOR_FATURA, VAL_ULTIMA_FATURA,"
                                                 " DTA_PRIMEIRA_FATURA from FAT_CLIENTE") +
                                      cliente);
        if (!sdsAuxiliar->IsEmpty()) {
            TField* primeira = sdsAuxiliar->FieldByName(QStringLiteral("VAL_PRIMEIRA_FATURA"));
            // For example, a null or 0.0005 first value counts as no first invoice yet, while 0.01
            // keeps the recorded first invoice.
            const bool primeiraFatura = primeira->IsNull() || std::fabs(primeira->AsFloat()) < kPrimeiraFaturaZero;
            // Read before Close, since the fields are not used after the cursor closes.
            const double maior = sdsAuxiliar->FieldByName(QStringLiteral("VAL_MAIOR_FATURA"))->AsFloat();
            sdsAuxiliar->Close();
            const QString valor = SqlValor(ValorTotalFaturado);
            QString texto = QStringLiteral("update FAT_CLIENTE set VAL_ULTIMA_FATURA = ") + valor +
                            QStringLiteral(", DTA_ULTIMA_FATURA = ") + data;
            // The comparison is strict, so an equal total keeps the older date of the largest
            // invoice.
            if (ValorTotalFaturado > maior)
                texto +=
                    QStringLiteral(", VAL_MAIOR_FATURA = ") + valor + QStringLiteral(", DTA_MAIOR_FATURA = ") + data;
            // A first invoice also becomes the last one, and the largest one when above the stored
            // largest value.
            if (primeiraFatura)
                texto += QStringLiteral(", VAL_PRIMEIRA_FATURA = ") + valor +
                         QStringLiteral(", DTA_PRIMEIRA_FATURA = ") + data;
            ExecutaIgnorando(texto + cliente);
        }
        // Closes the cursor on both paths, including when no customer row was found.
        sdsAuxiliar->Close();
    }

    // The last movement: a normal sale also tells its total; any other invoice only a date that changed.
    if (vendaNormal) {
        // A normal sale records ValorTotalNota as the last purchase, not the billed total used
        // above. The return skips the date check below.
        ExecutaIgnorando(QStringLiteral("update fat_cliente set val_ultima_compra = ") + SqlValor(ValorTotalNota) +
                         QStringLiteral(", dta_ultimo_movimento = ") + data + cliente);
        return;
    }
    // Other invoices write only when the stored date is null or differs from Data. For example, a
    // stored date equal to Data causes no update.
    const QVariant ultimo = BuscaValor(QStringLiteral("select dta_ultimo_movimento from fat_cliente") + cliente);
    if (IsNullValue(ultimo) || ValueToDateTime(ultimo) != Data)
        ExecutaIgnorando(QStringLiteral("update fat_cliente set dta_ultimo_movimento = ") + data + cliente);
}

// --- the new vehicle's purchase payable -------------------------------------------------------------------------

QString TdmIntegracaoFinanceiraServer::ConsultaTituloVeiculo(int Empresa, int Revenda, int FatOperacao,
                                                             const QString& Colunas, const QString& TipoTransacao) {
    // The sale's own dealer too: operation numbers are counted per dealer.
    return QStringLiteral("select ") + Colunas + QStringLiteral(" from FIN_TITULO FTI") +
           QStringLiteral(
               ", FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_VEICULO FMV, VEI_VEICULO VEI, FAT_MOVIMENTO_CAPA FMNE,"
               " FAT_TIPO_TRANSACAO TT, VEI_TIPO_COMERCIALIZACAO VTC"
               " where FMV.EMPRESA = FMC.EMPRESA and FMV.REVENDA = FMC.REVENDA"
               " and FMV.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and FMV.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL"
               " and FMV.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FMV.CONTADOR = FMC.CONTADOR"
               " and VEI.EMPRESA = FMV.EMPRESA and VEI.VEICULO = FMV.VEICULO"
               " and FMNE.EMPRESA = VEI.EMPRESA_NFENTRADA and FMNE.REVENDA = VEI.REVENDA_NFENTRADA"
               " and FMNE.NUMERO_NOTA_FISCAL = VEI.NUMERO_NOTA_NFENTRADA"
               " and FMNE.SERIE_NOTA_FISCAL = VEI.SERIE_NOTA_NFENTRADA"
               " and FMNE.TIPO_TRANSACAO = VEI.TIPO_TRANSACAO_NFENTRADA and FMNE.CONTADOR = VEI.CONTADOR_NFENTRADA"
               " and TT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and VTC.TIPO_COMERCIALIZACAO = VEI.TIPO_COMERCIALIZACAO"
               " and FTI.EMPRESA = FMNE.EMPRESA and FTI.REVENDA = FMNE.REVENDA and FTI.OPERACAO = FMNE.OPERACAO"
               " and FTI.TIPO = 'CP' and FTI.STATUS = 'EM' and VEI.NOVO_USADO = 'N' and FMC.EMPRESA = ") +
           SqlInteiro(Empresa) + QStringLiteral(" and FMC.REVENDA = ") + SqlInteiro(Revenda) +
           QStringLiteral(" and FMC.FATOPERACAO = ") + SqlInteiro(FatOperacao) + QStringLiteral(" and TT.TIPO = ") +
           SqlTexto(TipoTransacao) +
           QStringLiteral(" order by FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMV.ORDEM, FTI.DUPLICATA");
}

// Sets the index of the first new-vehicle purchase payable of an entry invoice in the operation.
// FIN_PARAMETRO gives the base, and the vehicle's commercialization kind overrides it field by
// field.
void TdmIntegracaoFinanceiraServer::AtualizaIndiceTituloVeiculo(int Empresa, int Revenda, const QString& BancoDados,
                                                                int FatOperacao) {
    Q_UNUSED(BancoDados);
    // -1 stands for no index found.
    int indice = -1;
    QString tipoIndice;
    bool achou = false;
    AbreConsulta(sdsParametro,
                 QStringLiteral("select INDICE, TIPO_INDICE from FIN_PARAMETRO") + ChaveRevenda(Empresa, Revenda));
    if (!sdsParametro->IsEmpty()) {
        TField* i = sdsParametro->FieldByName(QStringLiteral("INDICE"));
        TField* t = sdsParametro->FieldByName(QStringLiteral("TIPO_INDICE"));
        // The parameters count as found when either the index or its type is set.
        achou = !i->IsNull() || !t->IsNull();
        if (!i->IsNull()) indice = i->AsInteger();
        tipoIndice = t->AsString();
    }
    sdsParametro->Close();

    AbreConsulta(sdsAuxiliarB, ConsultaTituloVeiculo(
                                   Empresa, Revenda, FatOperacao,
                                   QStringLiteral("FTI.TITULO, FTI.DUPLICATA, FTI.CLIENTE, FTI.TIPO, VTC.INDICE,"
                                                  " VTC.TIPO_INDICE, FTI.OPERACAO, FTI.REVENDA, VEI.DTA_FAT_FABRICA"),
                                   QStringLiteral("E")));
    // Without a payable nothing is written, even when the parameters have an index.
    if (sdsAuxiliarB->IsEmpty()) {
        sdsAuxiliarB->Close();
        return;
    }
    TField* i = sdsAuxiliarB->FieldByName(QStringLiteral("INDICE"));
    TField* t = sdsAuxiliarB->FieldByName(QStringLiteral("TIPO_INDICE"));
    // Kind values replace parameter values only where set. For example, parameters 3/"M" with kind
    // 7/null give 7/"M".
    if (!i->IsNull()) indice = i->AsInteger();
    if (!t->IsNull()) tipoIndice = t->AsString();
    achou = achou || !i->IsNull() || !t->IsNull();
    // Only the first row's payable is changed. Later vehicles of the same operation keep their
    // index.
    const QString titulo = CondicaoTituloPagar(Empresa, sdsAuxiliarB);
    sdsAuxiliarB->Close();

    QStringList valores;
    if (indice != -1) valores << QStringLiteral("INDICE = ") + SqlInteiro(indice);
    if (!tipoIndice.isEmpty()) valores << QStringLiteral("TIPO_INDICE = ") + SqlTexto(tipoIndice);
    // Nothing is written when neither source had a value or none survived as a column to set.
    if (!achou || valores.isEmpty()) return;
    ExecutaIgnorando(QStringLiteral("update FIN_TITULO set ") + valores.join(QStringLiteral(", ")) + titulo);
}

// Recomputes the due date of the first new-vehicle purchase payable of a sale invoice. Calendar
// days and business days set a date, while type "P" with a policy may re-installment the payable
// instead.
void TdmIntegracaoFinanceiraServer::AjustaVencimentoTituloVeiculo(int Empresa, int Revenda, const QString& BancoDados,
                                                                  int FatOperacao) {
    // 1. The parameters' rule, when they have one.
    TRegraVencimento regra;
    AbreConsulta(sdsParametro, QStringLiteral("select DIAS_VENCIMENTO_VEICULO, POLITICA_COMERCIALIZACAO,"
                                              " TIPO_DIAS_VENCIMENTO, DIAS_CARENCIA from FIN_PARAMETRO") +
                                   ChaveRevenda(Empresa, Revenda));
    // The parameters' rule counts only when their row has days or a policy.
    bool temRegra = !sdsParametro->IsEmpty() && regra.Le(sdsParametro, QString());
    sdsParametro->Close();

    // 2. The first vehicle's payable, with its kind's rule and its bank guarantee.
    AbreConsulta(
        sdsAuxiliarB,
        ConsultaTituloVeiculo(Empresa, Revenda, FatOperacao,
                              // The bank guarantee (at most one per operation, by its key) as a column: an outer
                              // join in the list would keep the engine from reaching the title by its operation.
                              QStringLiteral("FTI.TITULO, FTI.DUPLICATA, FTI.CLIENTE, FTI.TIPO, FMC.DTA_ENTRADA_SAIDA,"
                                             " VTC.DIAS_VENCIMENTO_VEICULO, VTC.TIPO_DIAS_VENCIMENTO,"
                                             " VTC.POLITICA_COMERCIALIZACAO, VTC.DIAS_CARENCIA,"
                                             " FMNE.DTA_ENTRADA_SAIDA DTA_ENTRADA, FMNE.DTA_DOCUMENTO DTA_DOCUMENTO,"
                                             " FTI.OPERACAO, (select VGB.BANCO from VEI_GARANTIA_BANCARIA VGB"
                                             " where VGB.EMPRESA = FTI.EMPRESA and VGB.REVENDA = FTI.REVENDA"
                                             " and VGB.OPERACAO = FTI.OPERACAO) BANCO, FTI.REVENDA,"
                                             " VEI.DTA_FAT_FABRICA"),
                              QStringLiteral("S")));
    if (sdsAuxiliarB->IsEmpty()) {
        sdsAuxiliarB->Close();
        return;
    }
    // 3. The kind's rule replaces the parameters' one.
    if (regra.Le(sdsAuxiliarB, QString())) temRegra = true;
    const QString titulo = CondicaoTituloPagar(Empresa, sdsAuxiliarB);
    // rtl::Int drops the time part, so every date below is a whole day.
    const rtl::TDateTime venda = rtl::Int(sdsAuxiliarB->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime());
    const rtl::TDateTime documento = rtl::Int(sdsAuxiliarB->FieldByName(QStringLiteral("DTA_DOCUMENTO"))->AsDateTime());
    const int operacao = sdsAuxiliarB->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
    const QVariant banco = sdsAuxiliarB->FieldByName(QStringLiteral("BANCO"))->Value();
    sdsAuxiliarB->Close();

    // 4. A vehicle under bank guarantee is due the bank's days after the sale.
    if (!IsNullValue(banco)) {
        const QVariant diasBanco =
            BuscaValor(QStringLiteral("select DIAS_VENCTO_APOS_VENDA from FIN_BANCO") + ChaveRevenda(Empresa, Revenda) +
                       QStringLiteral(" and BANCO = ") + SqlInteiroOuNulo(banco));
        if (!IsNullValue(diasBanco)) regra.Dias = int(ValueToInt64(diasBanco));
    }
    if (!temRegra) return;

    // 5. and 6. The due date by the kind of days, never before the entry invoice's date plus the grace.
    rtl::TDateTime vencimento = venda + regra.Dias;
    // Business days come from SomaDiasUteis. If it throws a std::exception, the error goes to
    // RepassaConflito and no date is written.
    if (regra.TipoDias == QLatin1String("U")) {
        try {
            vencimento = SomaDiasUteis(Empresa, Revenda, venda, regra.Dias, BancoDados);
        } catch (const std::exception& e) {
            RepassaConflito(e);
            return;
        }
    } else if (regra.TipoDias == QLatin1String("P") && regra.Politica != 0) {
        if (BuscaCondicaoPolitica(Empresa, Revenda, regra.Politica, int(venda - documento)))
            ReparcelaTituloPolitica(Empresa, Revenda, operacao, regra.Politica);
        return;
    }
    // For example, an entry document on D-20 with 30 days of grace moves a D+5 due date to D+10.
    vencimento = std::max(vencimento, documento + regra.Carencia);

    // 7.
    ExecutaIgnorando(QStringLiteral("update fin_titulo set dta_vencimento = ") + SqlData(BancoDados, vencimento) +
                     titulo);
}

// Sets the due date of the payable of a used vehicle under bank guarantee on the contact's
// proposals. The date is the invoice date plus the parameter's business days.
void TdmIntegracaoFinanceiraServer::AjustaVencimentoGarantiaUsado(int Empresa, int Revenda, const QString& BancoDados,
                                                                  int Contato) {
    const QVariant dias = BuscaValor(QStringLiteral("select DIAS_VENCTO_VEICULO_GARANTIA from FIN_PARAMETRO") +
                                     ChaveRevenda(Empresa, Revenda));
    // A null parameter means no adjustment.
    if (IsNullValue(dias)) return;

    AbreConsulta(sdsAuxiliarB,
                 QStringLiteral("select FTI.TITULO, FTI.DUPLICATA, FTI.CLIENTE from VEI_PROPOSTA VPR,"
                                " VEI_GARANTIA_BANCARIA VGB, VEI_VEICULO VVE, FIN_TITULO FTI"
                                " where VGB.EMPRESA = VPR.EMPRESA and VGB.REVENDA = VPR.REVENDA"
                                " and VGB.VEICULO = VPR.VEICULO and VVE.EMPRESA = VPR.EMPRESA"
                                " and VVE.VEICULO = VPR.VEICULO and VVE.NOVO_USADO = 'U'"
                                " and FTI.EMPRESA = VGB.EMPRESA and FTI.REVENDA = VGB.REVENDA"
                                " and FTI.OPERACAO = VGB.OPERACAO and FTI.TIPO = 'CP' and FTI.STATUS = 'EM'"
                                " and VPR.EMPRESA = ") +
                     SqlInteiro(Empresa) + QStringLiteral(" and VPR.REVENDA = ") + SqlInteiro(Revenda) +
                     QStringLiteral(" and VPR.CONTATO = ") + SqlInteiro(Contato) +
                     QStringLiteral(" order by VPR.PROPOSTA, FTI.TITULO, FTI.DUPLICATA"));
    if (sdsAuxiliarB->IsEmpty()) {
        sdsAuxiliarB->Close();
        return;
    }
    // Only the first payable in proposal, number and duplicate order is changed.
    const QString titulo = SqlInteiroOuNulo(sdsAuxiliarB->FieldByName(QStringLiteral("TITULO"))->Value());
    const QString duplicata = SqlTexto(sdsAuxiliarB->FieldByName(QStringLiteral("DUPLICATA"))->AsString());
    const QString cliente = SqlInteiroOuNulo(sdsAuxiliarB->FieldByName(QStringLiteral("CLIENTE"))->Value());
    sdsAuxiliarB->Close();

    // The base date is the first invoice row's entry/exit date, without its time part.
    cdsInformacaoNota->First();
    const rtl::TDateTime nota =
        rtl::Int(cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime());
    rtl::TDateTime vencimento = nota;
    try {
        // If SomaDiasUteis throws a std::exception, the error goes to RepassaConflito and the
        // payable keeps its date.
        vencimento = SomaDiasUteis(Empresa, Revenda, nota, int(ValueToInt64(dias)), BancoDados);
    } catch (const std::exception& e) {
        RepassaConflito(e);
        return;
    }
    // The payable is keyed by the caller's dealer with the row's customer, number and duplicate.
    ExecutaIgnorando(QStringLiteral("update FIN_TITULO set DTA_VENCIMENTO = ") + SqlData(BancoDados, vencimento) +
                     ChaveRevenda(Empresa, Revenda) + QStringLiteral(" and CLIENTE = ") + cliente +
                     QStringLiteral(" and TITULO = ") + titulo + QStringLiteral(" and DUPLICATA = ") + duplicata +
                     QStringLiteral(" and TIPO = 'CP'"));
}
