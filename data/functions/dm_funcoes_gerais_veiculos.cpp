// Vehicle-side services of the client module: the forwarders of the periodic-service schedule and of the
// vehicle look-ups, and the work done here: the chassis check, the DTC grid of a work order, the inspection
// check list for printing and the search for an older vehicle in stock.
#include <memory>

#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/client_forwarding.h"
#include "data/general/message_callback.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/icms_retido.h"

using namespace dal;

// --- forwarders -------------------------------------------------------------------------------------------------

void TdmFuncoesGerais::CalculaPeriodicos(TSQLConnection* Conexao, const QString& pChassi, int pKM_Atual, bool pGeral,
                                         const QString& pMarca, const QString& pFamilia, const QString& pModelo,
                                         const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                                         bool pAtualizarDataRealizados) {
    // The message sink is inserted right after the current mileage, ahead of the filters and the
    // two flags for services already done.
    dmFuncoesGeraisServer->CalculaPeriodicos(Conexao, pChassi, pKM_Atual, udmGeral::cbMensagemGeral, pGeral, pMarca,
                                             pFamilia, pModelo, pCodigoTabelaPeriodico, pRecalcularRealizados,
                                             pAtualizarDataRealizados);
}

int TdmFuncoesGerais::CalculaKmMedia(rtl::TDateTime DtaVenda, int KmAtual) {
    // Computed here, not on the server. The reference date is the application's processing date,
    // or rtl::Date() when there is no Aplicacao object, and it is passed with the sale date and
    // the current mileage to CalculaMediaMensal.
    return CalculaMediaMensal(KmAtual, Aplicacao ? Aplicacao->DataProcessamento() : rtl::Date(), DtaVenda);
}

void TdmFuncoesGerais::AtualizaTipoRevisaoContatos(TSQLConnection* Conexao, const QString& pCodigoTabelaPeriodico) {
    // Forwards the caller's connection and the table code, with the message sink last.
    dmFuncoesGeraisServer->AtualizaTipoRevisaoContatos(Conexao, pCodigoTabelaPeriodico, udmGeral::cbMensagemGeral);
}

int TdmFuncoesGerais::BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi, int Empresa,
                                       rtl::TDateTime DataProcessamento, int& TotalRevisoes) {
    // TotalRevisoes is filled by the server through the reference. The processing date is sent as
    // text.
    return dmFuncoesGeraisServer->BuscaNroRevisoes(Conexao, Chassi, Empresa, DataComoTexto(DataProcessamento),
                                                   TotalRevisoes);
}

bool TdmFuncoesGerais::KmValida(TSQLConnection* Conexao, const QString& pChassi, int pKM, int pNroVirada) {
    // The message sink goes between the mileage and the rollover count.
    return dmFuncoesGeraisServer->KmValida(Conexao, pChassi, pKM, udmGeral::cbMensagemGeral, pNroVirada);
}

QString TdmFuncoesGerais::RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString& Veiculo,
                                                                 rtl::TDateTime DataLimite, int& pCliente,
                                                                 QString& pFisJur) {
    // pCliente and pFisJur are outputs filled by the server. The limit date is sent as text.
    return dmFuncoesGeraisServer->RetornaCodPropriedadeVeiculoInventario(pEmpresa, pRevenda, Veiculo,
                                                                         DataComoTexto(DataLimite), pCliente, pFisJur);
}

// --- chassis check ----------------------------------------------------------------------------------------------

namespace {

// The characters a chassis number never holds. Letters and digits of any case pass, and so does any character
// not listed here.
const QString kCaracteresProibidos = QStringLiteral("!@#$%\"&¨*()<>,.;:] }[{?/°ª=§´`^~+-_|");

} // namespace

// Returns 0 for an accepted chassis, 2 for a wrong length and 3 for a listed character; 1 is never
// returned here. When the brand kind is "Q" or "T" nothing is checked and 0 comes back, even for
// an empty string.
int TdmFuncoesGerais::ChassiValido(const QString& chassi) {
    const QString tipoMarca = Aplicacao ? Aplicacao->TipoMarca() : QString();
    if (tipoMarca == QLatin1String("Q") || tipoMarca == QLatin1String("T")) return 0;
    // The length is tested before the characters. A 16-character chassis holding '!' therefore
    // gives 2, not 3.
    if (chassi.length() != 17) return 2;
    // The list includes the space, '-' and '_', so a chassis with any of them gives 3.
    for (const QChar c : chassi)
        if (kCaracteresProibidos.contains(c)) return 3;
    return 0;
}

// --- DTC grid ---------------------------------------------------------------------------------------------------

namespace {

// A group's place in this array plus one is its TIPO_DTC. The three PCM groups are 1 to 3,
// Comunicação is 6 and Outros is 7.
const char* const kGruposDTC[] = {"Motor & Câmbio (PCM) - KOEO",
                                  "Motor & Câmbio (PCM) - KOEC",
                                  "Motor & Câmbio (PCM) - KOER",
                                  "Carroceria",
                                  "Chassis",
                                  "Comunicação",
                                  "Outros"};
// Each group row holds this many code columns.
constexpr int kCodigosDTC = 6;

// The grid's column name: 1 gives "DTC1".
QString CampoGrade(int i) {
    return QStringLiteral("DTC%1").arg(i);
}
// The stored column name for the same code: 1 gives "COD_DTC_1".
QString CampoGravado(int i) {
    return QStringLiteral("COD_DTC_%1").arg(i);
}

} // namespace

// With bPfCriarLinhas the grid is rebuilt with one row per group. Codes are then copied from the
// source rows, and the grid is left on its first row.
void TdmFuncoesGerais::CarregaGridDTC(TClientDataSet* dPfCdsGrid, TDataSet* dPfCdsFonte, bool bPfCriarLinhas) {
    if (bPfCriarLinhas) {
        dPfCdsGrid->Close();
        // Clearing the definitions lets a second rebuild run without adding the same fields again.
        dPfCdsGrid->FieldDefs().clear();
        dPfCdsGrid->FieldDefs().Add(QStringLiteral("TIPO_DTC"), ftInteger);
        dPfCdsGrid->FieldDefs().Add(QStringLiteral("DES_TIPO_DTC"), ftString, 60);
        for (int i = 1; i <= kCodigosDTC; ++i)
            dPfCdsGrid->FieldDefs().Add(CampoGrade(i), ftString, 20);
        dPfCdsGrid->CreateDataSet();
        dPfCdsGrid->SetIndexFieldNames(QStringLiteral("TIPO_DTC"));
        // The pre-increment makes the first group's TIPO_DTC 1.
        int tipo = 0;
        for (const char* descricao : kGruposDTC) {
            dPfCdsGrid->Append();
            dPfCdsGrid->FieldByName(QStringLiteral("TIPO_DTC"))->SetValue(++tipo);
            dPfCdsGrid->FieldByName(QStringLiteral("DES_TIPO_DTC"))->SetValue(QString::fromUtf8(descricao));
            dPfCdsGrid->Post();
        }
    }
    // The source is read from wherever it stands to its end and is not rewound, so the caller must
    // position it first.
    for (; !dPfCdsFonte->Eof(); dPfCdsFonte->Next()) {
        // A source row whose TIPO_DTC has no grid row, for example when the rows were not created,
        // is skipped.
        if (!dPfCdsGrid->Locate(QStringLiteral("TIPO_DTC"),
                                dPfCdsFonte->FieldByName(QStringLiteral("TIPO_DTC"))->Value()))
            continue;
        dPfCdsGrid->Edit();
        // All six columns are overwritten, empty or null source values included.
        for (int i = 1; i <= kCodigosDTC; ++i)
            dPfCdsGrid->FieldByName(CampoGrade(i))->SetValue(dPfCdsFonte->FieldByName(CampoGravado(i))->Value());
        dPfCdsGrid->Post();
    }
    dPfCdsGrid->First();
}

// Returns true when any code column of groups 1, 2, 3 or 6 is non-empty; groups 4, 5 and 7 are
// ignored.
bool TdmFuncoesGerais::VerificaDTC(TClientDataSet* dPfCdsGrid) {
    for (dPfCdsGrid->First(); !dPfCdsGrid->Eof(); dPfCdsGrid->Next()) {
        const int tipo = dPfCdsGrid->FieldByName(QStringLiteral("TIPO_DTC"))->AsInteger();
        if (tipo != 1 && tipo != 2 && tipo != 3 && tipo != 6) continue;
        for (int i = 1; i <= kCodigosDTC; ++i)
            if (!dPfCdsGrid->FieldByName(CampoGrade(i))->AsString().isEmpty()) return true;
    }
    dPfCdsGrid->First();
    return false;
}

// Brings the destination in line with the grid, one grid row at a time. A row with no codes
// deletes the stored row, and any other row edits or appends one. Locate matches on TIPO_DTC
// alone, so any destination row with that type is the one touched.
void TdmFuncoesGerais::AtualizaDTC(TClientDataSet* dPfCdsGrid, TDataSet* dPfCdsDestino, int iPfNroOS, int iPfNroLinha) {
    for (dPfCdsGrid->First(); !dPfCdsGrid->Eof(); dPfCdsGrid->Next()) {
        QStringList codigos;
        bool vazio = true;
        for (int i = 1; i <= kCodigosDTC; ++i) {
            codigos << dPfCdsGrid->FieldByName(CampoGrade(i))->AsString();
            // vazio stays true only when all six codes are empty.
            vazio = vazio && codigos.last().isEmpty();
        }
        const QVariant tipo = dPfCdsGrid->FieldByName(QStringLiteral("TIPO_DTC"))->Value();
        const bool achou = dPfCdsDestino->Locate(QStringLiteral("TIPO_DTC"), tipo);
        if (vazio) {
            // A group with no codes and no stored row leaves nothing to do.
            if (achou) dPfCdsDestino->Delete();
            continue;
        }
        if (achou) {
            dPfCdsDestino->Edit();
        } else {
            dPfCdsDestino->Append();
            // A new row takes the company and dealer of Aplicacao, or 0 when there is none.
            dPfCdsDestino->FieldByName(QStringLiteral("EMPRESA"))->SetValue(Aplicacao ? Aplicacao->Empresa() : 0);
            dPfCdsDestino->FieldByName(QStringLiteral("REVENDA"))->SetValue(Aplicacao ? Aplicacao->Revenda() : 0);
            dPfCdsDestino->FieldByName(QStringLiteral("NRO_OS"))->SetValue(iPfNroOS);
            dPfCdsDestino->FieldByName(QStringLiteral("TIPO_DTC"))->SetValue(tipo);
            // With -1 as the line number, LINHA and SEQUENCIA are left unset. Otherwise SEQUENCIA
            // is always 1.
            if (iPfNroLinha != -1) {
                dPfCdsDestino->FieldByName(QStringLiteral("LINHA"))->SetValue(iPfNroLinha);
                dPfCdsDestino->FieldByName(QStringLiteral("SEQUENCIA"))->SetValue(1);
            }
        }
        // An empty code is stored as none.
        for (int i = 1; i <= kCodigosDTC; ++i) {
            const QString& codigo = codigos.at(i - 1);
            dPfCdsDestino->FieldByName(CampoGravado(i))->SetValue(codigo.isEmpty() ? QVariant() : QVariant(codigo));
        }
        dPfCdsDestino->Post();
    }
    dPfCdsGrid->First();
}

// --- inspection check list and older vehicles -------------------------------------------------------------------

bool TdmFuncoesGerais::GravaCheckListInspecao(int pNrOS, const QString& Impressao_Externa,
                                              const QString& Impressao_Interna, const QString& Impressao_Garantia,
                                              const QString& Impressao_Revisao) {
    // Created on first use, then emptied so rows from an earlier call never remain, even when this
    // call returns false.
    if (!cdsRelCheckListInspecao->Active()) cdsRelCheckListInspecao->CreateDataSet();
    cdsRelCheckListInspecao->EmptyDataSet();
    QString tipos;
    // Each print option other than exactly "N", an empty one included, adds its kind.
    const std::pair<const QString*, const char*> impressoes[] = {{&Impressao_Externa, "'E',"},
                                                                 {&Impressao_Interna, "'I',"},
                                                                 {&Impressao_Garantia, "'G',"},
                                                                 {&Impressao_Revisao, "'R',"}};
    for (const auto& [impressao, tipo] : impressoes)
        if (*impressao != QLatin1String("N")) tipos += QLatin1String(tipo);
    // The fixed 'X' closes the trailing comma and keeps the list from being empty. Externa "S"
    // with the others "N" gives "'E','X'".
    tipos += QStringLiteral("'X'");

    const QString empresa = QString::number(Aplicacao ? Aplicacao->Empresa() : 0);
    const QString revenda = QString::number(Aplicacao ? Aplicacao->Revenda() : 0);
    const QString os = QString::number(pNrOS);
    // The group name is cast to a varying text: Firebird would pad the literals of the case to one length.
    // The kits of the work order's parts and services of the printed service-order kinds.
    const auto kitsDe = [&](const char* tabela) {
        return QStringLiteral("select L.KIT from %1 L, OFI_TIPO_SERVICO TS where TS.EMPRESA = L.EMPRESA and "
                              "TS.REVENDA = L.REVENDA and TS.TIPO_SERVICO = L.TIPO_SERVICO and L.EMPRESA = %2 and "
                              "L.REVENDA = %3 and L.NRO_OS = %4 and TS.TIPO_SERVICO_OS in (%5) and L.KIT is not null")
            .arg(QLatin1String(tabela), empresa, revenda, os, tipos);
    };
    // Takes the check items of the kits found in both the parts and the services of the order,
    // sorted by kit, item kind and order. The order number is selected as a constant column.
    const QString sql =
        QStringLiteral(
            "select K.KIT, P.DES_KIT, C.TIPO, K.ORDEM, K.CHECKLIST, C.DES_CHECKLIST, P.VERSAO_CHECKLIST, "
            "cast(case C.TIPO when '0' then 'INSPEÇÃO INTERNA' when '1' then 'INSPEÇÃO EXTERNA' when '2' then "
            "'VEÍCULO ELEVADO' when '3' then 'VEÍCULO NO SOLO' when '4' then 'VIAGEM DE TESTE' end as varchar(20)) "
            "DES_TIPO, "
            "%1 NRO_OS from PEC_KIT_CHECKLIST K, PEC_CHECKLIST C, PEC_KIT P where C.EMPRESA = K.EMPRESA and "
            "C.CHECKLIST = K.CHECKLIST and P.EMPRESA = K.EMPRESA and P.KIT = K.KIT and K.EMPRESA = %2 and "
            "K.KIT in (%3 union %4) order by K.KIT, C.TIPO, K.ORDEM")
            .arg(os, empresa, kitsDe("OFI_PECA_OS"), kitsDe("OFI_SERVICO_OS"));
    TClientDataSet* linhas = nullptr;
    // No connection or a failed query gives false with the report data set empty.
    if (!conexao_ || !conexao_->RetornaDataset(linhas, sql, QString(), QString())) return false;
    // dono frees the returned data set on every path from here on.
    const std::unique_ptr<TClientDataSet> dono(linhas);
    if (linhas->IsEmpty()) return false;
    // The packet is copied into the report data set before dono frees linhas.
    cdsRelCheckListInspecao->SetData(linhas->Data());
    return true;
}

bool TdmFuncoesGerais::ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo,
                                                 QString& pfVeiculoMaisAntigo) {
    // Matches other vehicles of the same company that have the same model, color, options (a null
    // on either side counts as 'X'), manufacture year and model year. Each must have been bought
    // from the factory before the given vehicle, have a situation located 'E', and be in no
    // proposal of this company and dealer other than pfProposta, except proposals in situation
    // '8'.
    const QString sql =
        QStringLiteral(
            "select V.VEICULO from VEI_VEICULO V, OFI_FICHA_SEGUIMENTO F, VEI_SITUACAO S, VEI_VEICULO O, "
            "OFI_FICHA_SEGUIMENTO FO where O.EMPRESA = %1 and O.VEICULO = %4 and FO.CHASSI = O.CHASSI and F.CHASSI = "
            "V.CHASSI and S.EMPRESA = V.EMPRESA and S.SITUACAO = V.SITUACAO and V.EMPRESA = O.EMPRESA and V.VEICULO "
            "<> O.VEICULO and V.DTA_COMPRA_FABRICA < O.DTA_COMPRA_FABRICA and V.MODELO = O.MODELO and V.COR = O.COR "
            "and coalesce(V.OPCIONAIS,'X') = coalesce(O.OPCIONAIS,'X') and F.ANO_FABRICACAO = FO.ANO_FABRICACAO and "
            "F.ANO_MODELO = FO.ANO_MODELO and S.LOCALIZACAO = 'E' and not exists (select 1 from VEI_PROPOSTA P where "
            "P.EMPRESA = %1 and P.REVENDA = %2 and P.VEICULO = V.VEICULO and P.PROPOSTA <> %3 and P.SITUACAO <> "
            "'8') order By V.DTA_COMPRA_FABRICA DESC, V.VEICULO")
            .arg(pfEmpresa)
            .arg(pfRevenda)
            .arg(pfProposta)
            .arg(rtl::QuotedStr(pfVeiculo));
    // Cleared first, so every false return leaves it empty.
    pfVeiculoMaisAntigo.clear();
    TClientDataSet* veiculos = nullptr;
    if (!conexao_ || !conexao_->RetornaDataset(veiculos, sql, QString(), QString())) return false;
    const std::unique_ptr<TClientDataSet> dono(veiculos);
    if (veiculos->IsEmpty()) return false;
    // With the descending order, the first row is the matching vehicle with the latest factory
    // purchase date among the older ones. Ties are broken by vehicle code.
    veiculos->First();
    pfVeiculoMaisAntigo = veiculos->FieldByName(QStringLiteral("VEICULO"))->AsString();
    return true;
}
