// Vehicle look-ups of the server module: maintenance contracts of a chassis, the family type, the ownership code
// of a vehicle for the inventory, and the hand-over of a vehicle evaluation to the module library.
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/consulta_servidor.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// The database kind used to format date literals; without a session it is "INTERBASE".
QString Banco() {
    return Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
}

} // namespace

QString TdmFuncoesGeraisServer::RetornaContratosManutencao(const QString& PChassi) {
    // The processing date enters the text as a literal, formatted by DataPSql for the database
    // kind. Without a session it is today's date.
    const QString processamento = DataPSql(Banco(), Aplicacao ? Aplicacao->DataProcessamento() : rtl::Date());
    // A contract counts when it starts on or before that date and its end is null or on or after
    // it. The chassis link is filtered by the session's company and dealer, which are 0 without a
    // session.
    auto ds = consulta::Abre(
        *this,
        QStringLiteral(
            "select CM.CONTRATO from OFI_CONTRATO_CHASSI CC, OFI_CONTRATO_MANUTENCAO CM where CC.EMPRESA = "
            "CM.EMPRESA and CC.REVENDA = CM.REVENDA and CC.CONTRATO = CM.CONTRATO and CC.EMPRESA = :EMPRESA "
            "and CC.REVENDA = :REVENDA and CC.CHASSI = :CHASSI and CM.DTA_INICIAL <= %1 and (CM.DTA_FINAL is "
            "null or CM.DTA_FINAL >= %1) order by CM.CONTRATO")
            .arg(processamento),
        {{"EMPRESA", Aplicacao ? Aplicacao->Empresa() : 0},
         {"REVENDA", Aplicacao ? Aplicacao->Revenda() : 0},
         {"CHASSI", PChassi}});
    QString contratos;
    // Builds text such as "12, 15, " and leaves the trailing separator to RemoveVirgulasExtremas.
    // With no contract the string is empty.
    for (; !ds->Eof(); ds->Next())
        contratos += ds->Fields()[0]->AsString() + QStringLiteral(", ");
    return RemoveVirgulasExtremas(contratos);
}

QString TdmFuncoesGeraisServer::BuscaTipoFamilia(const QString& sPfChassi) {
    auto ds =
        consulta::Abre(*this,
                       QStringLiteral("select VF.TIPO_FAMILIA from OFI_FICHA_SEGUIMENTO OFS inner join VEI_MODELO "
                                      "VM on VM.EMPRESA = OFS.EMPRESA and VM.MODELO = OFS.MODELO inner join "
                                      "VEI_FAMILIA VF on VF.EMPRESA = VM.EMPRESA and VF.FAMILIA = VM.FAMILIA "
                                      "where OFS.CHASSI = :CHASSI"),
                       {{"CHASSI", sPfChassi}});
    // Returns the first family type found for the chassis, with no company filter on the follow-up
    // sheet. The result is empty when the chassis, its model or its family is missing.
    return ds->Eof() ? QString() : ds->Fields()[0]->AsString();
}

QString TdmFuncoesGeraisServer::RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda,
                                                                       const QString& Veiculo,
                                                                       const QString& DataLimite, int& pCliente,
                                                                       QString& pFisJur) {
    // DataLimite must be in a format StrToDateTime accepts.
    const rtl::TDateTime limite = rtl::StrToDateTime(DataLimite);
    // The vehicle line joins its invoice by the invoice's whole key.
    auto ds = consulta::Abre(
        *this,
        QStringLiteral("select FMC.CONTATO, FMC.TIPO_TRANSACAO, FTT.TIPO, FTT.SUBTIPO_TRANSACAO, FC.CLIENTE, FC.FISJUR "
                       "from FAT_MOVIMENTO_CAPA FMC inner join FAT_MOVIMENTO_VEICULO FMV on FMV.EMPRESA = FMC.EMPRESA "
                       "and FMV.REVENDA = FMC.REVENDA and FMV.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and "
                       "FMV.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL and FMV.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and "
                       "FMV.CONTADOR = FMC.CONTADOR inner join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = "
                       "FMC.TIPO_TRANSACAO inner join FAT_CLIENTE FC on FC.CLIENTE = FMC.CLIENTE where FMC.EMPRESA = "
                       ":EMPRESA and FMC.REVENDA = :REVENDA and FMV.VEICULO = :VEICULO and FMC.STATUS = 'F' and "
                       "coalesce(FMC.CONTATO, 0) > 0 and FMC.DTA_ENTRADA_SAIDA <= %1 ORDER BY FMC.CONTATO DESC")
            .arg(DataPSql(Banco(), limite)),
        {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"VEICULO", Veiculo}});
    // The customer and person kind come from the latest finalised invoice that has a contact and
    // is dated up to the limit. They are filled even when the code returned is "0", and are 0 and
    // empty when no invoice matches.
    pCliente = ds->Eof() ? 0 : ds->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
    pFisJur = ds->Eof() ? QString() : ds->FieldByName(QStringLiteral("FISJUR"))->AsString();
    if (ds->Eof()) return QStringLiteral("0");
    const QString tipo = ds->FieldByName(QStringLiteral("TIPO"))->AsString();
    // Only a subtype "S" invoice leads to an ownership code: TIPO "S" gives "1", TIPO "E" gives
    // "2", anything else gives "0".
    if (ds->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO"))->AsString() != QLatin1String("S"))
        return QStringLiteral("0");
    if (tipo == QLatin1String("S")) return QStringLiteral("1");
    if (tipo == QLatin1String("E")) return QStringLiteral("2");
    return QStringLiteral("0");
}

void TdmFuncoesGeraisServer::AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString& pJSon) {
    // Hands the evaluation to the shared library routine along with this module's session id.
    FuncoesGerais01().AtualizaVMotors(pAvaliacao, pIDVMotors, pJSon, iPvIDSessao);
}
