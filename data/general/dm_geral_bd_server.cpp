/*
 * Builds the SQL texts of the part list and the alternatives, declares the server data sets with
 * their provider options and keys, and computes a part's classification, real price, promotion,
 * availability and cost, plus the interstate sharing increase percentage. The constructor creates
 * the data sets listed in DataSets(), declares keys on them, runs DataModuleCreate and registers
 * the first instance in the global dmGeralBDServer, which the destructor clears. AtualizaSelPeca
 * and RetornaPercAcrePartilha query through Abre on this module and take company and dealer from
 * the session. AtualizaSelPeca also needs the general server module reached through dmGeral, and
 * throws when it is absent.
 */
#include "data/general/dm_geral_bd_server.h"

#include <QRegularExpression>

#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_server.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;
using consulta::Abre;

// Set by the first constructed instance only; a later instance leaves it alone.
TdmGeralBDServer* dmGeralBDServer = nullptr;

namespace {

// Columns shared by the design text of sdsSelPeca and by TextoSelPeca; PRECO is an alias of
// PRECO_PUBLICO_ATUAL.
const char* const kColunasSelPeca =
    "PIE.EMPRESA, PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA, "
    "PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_GARANTIA, PIE.PRECO_A_VISTA, PIE.PRECO_ALTERNATIVO, "
    "PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.CODIGO_TRIBUTACAO_S, PIE.GRUPO_DESCONTO, PGD.PCT_DESCONTO, "
    "PGD.PCT_DESCONTO_VENDA, PIE.GRUPO, PG.DES_GRUPO";
// Appended only by TextoSelPeca: constant columns (N, 0 and zero casts) that the client's
// calculated step overwrites for each row, plus further item columns.
const char* const kColunasSelPecaCompleta =
    ", PIE.SITUACAO, 'N' TEM_PROMOCAO, PIE.CANCELADO_FABRICA, 0 NRO_DIAS, PIE.BASE_PIS, PIE.BASE_COFINS, "
    "cast(0 as numeric(5,2)) DISPONIVEL, cast(0 as numeric(11,2)) PRECO_ACRESCIMO_PARTILHA, "
    "PIE.SUBSTITUIDO_VNR_FIAT, PIE.SUBSTITUIDO_CITROEN_PEUGEOT";
// The left joins keep parts without a discount group or group, leaving PCT_DESCONTO and DES_GRUPO
// null. The trailing space lets a condition follow directly.
const char* const kTabelasSelPeca =
    " from PEC_ITEM_ESTOQUE PIE "
    "left join PEC_GRUPO_DESCONTO PGD on PGD.EMPRESA = PIE.EMPRESA and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO "
    "left join PEC_GRUPO PG on PG.MARCA = PIE.MARCA and PG.GRUPO = PIE.GRUPO ";

} // namespace

// The condition is appended as given, so it must start with where, for example where
// PIE.ITEM_ESTOQUE = -1. Any value in it is pasted into the text.
QString TdmGeralBDServer::TextoSelPeca(const QString& condicao) {
    return QStringLiteral("select ") + QLatin1String(kColunasSelPeca) + QLatin1String(kColunasSelPecaCompleta) +
           QLatin1String(kTabelasSelPeca) + condicao;
}

// Both arguments are pasted as text: :EMPRESA and :ITEM_ESTOQUE give the parameterised server
// text, and 0 and 0 give the probe. The two-argument arg replaces %1 and %2 in one pass, so a
// value holding %2 is not substituted again. The left join gives one row per dealer of the
// referenced item, or a null REVENDA when there is none.
QString TdmGeralBDServer::TextoAlternativa(const QString& empresa, const QString& item) {
    return QStringLiteral(
               "select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, "
               "PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_ALTERNATIVO "
               "from PEC_ITEM_ALTERNATIVO PIA "
               "join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PIA.EMPRESA and PIE.ITEM_ESTOQUE = "
               "PIA.ITEM_ESTOQUE_REFERENCIADO "
               "left join PEC_ITEM_REVENDA PIR on PIR.EMPRESA = PIA.EMPRESA "
               "and PIR.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO "
               "where PIA.EMPRESA = %1 and PIA.ITEM_ESTOQUE = %2")
        .arg(empresa, item);
}

const QList<TServerDataSet>& TdmGeralBDServer::DataSets() {
    // These local options are copied into the static list on the first call only; later calls
    // return the same list.
    const TProviderOptions texto = poAllowCommandText;
    const TProviderOptions textoAspas = poAllowCommandText | poUseQuoteChar;
    // Each entry gives a name, a design text, provider options and, where present, an update mode.
    // Entries with an empty text rely on command text sent by the client, and the design text of
    // sdsSelPeca carries only the base columns, without the placeholders.
    static const QList<TServerDataSet> lista{
        {"sdsRevenda",
         "select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_PEDIDA, DEMANDA_MEDIA, QTD_CONTABIL DISPONIVEL "
         "from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM_ESTOQUE order by REVENDA",
         {},
         upWhereKeyOnly},
        // The screens send their own part-list text; the design text selects no row.
        {"sdsSelPeca",
         QStringLiteral("select ") + QLatin1String(kColunasSelPeca) + QLatin1String(kTabelasSelPeca) +
             QStringLiteral("where PIE.EMPRESA = -1"),
         texto},
        {"sdsSelPeca2", {}, texto},
        {"sdsDetPeca",
         "select * from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA and ITEM_ESTOQUE = "
         ":ITEM_ESTOQUE",
         texto, upWhereKeyOnly},
        {"sdsAlternativa", TextoAlternativa(QStringLiteral(":EMPRESA"), QStringLiteral(":ITEM_ESTOQUE")), texto},
        {"sdsKitCon",
         "select PK.EMPRESA PK_EMPRESA, PK.KIT, PK.ITEM_ESTOQUE, PK.QUANTIDADE, PK.VAL_UNITARIO, "
         "IE.ITEM_ESTOQUE IE_ITEM_ESTOQUE, IE.ITEM_ESTOQUE_PUB, IE.DES_ITEM_ESTOQUE, IE.UNIDADE_MEDIDA, "
         "IE.PRECO_PUBLICO_ATUAL PRECO "
         "from PEC_PECAS_KIT PK "
         "join PEC_ITEM_RELACAO IR on IR.EMPRESA = PK.EMPRESA and IR.ITEM_PUBLICO = PK.ITEM_ESTOQUE "
         "join PEC_ITEM_ESTOQUE IE on IE.EMPRESA = IR.EMPRESA and IE.ITEM_ESTOQUE = IR.ITEM_ESTOQUE "
         "where PK.EMPRESA = :EMPRESA and PK.KIT = :KIT order by IE.ITEM_ESTOQUE_PUB",
         texto},
        {"sdsMensagemRec",
         "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_DESTINO = :Usuario",
         {},
         upWhereKeyOnly},
        {"sdsMensagemEnv",
         "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_ORIGEM = :Usuario",
         {},
         upWhereKeyOnly},
        {"sdsMensagemRec2", {}, texto, upWhereKeyOnly},
        {"sdsObjetivoDepartamento", "select EMPRESA from GER_OBJETIVO_DEPARTAMENTO where EMPRESA = -1", textoAspas,
         upWhereKeyOnly},
        {"sdsCustoRentabilidade", "select EMPRESA from GER_CUSTO_RENTABILIDADE where EMPRESA = -1", textoAspas,
         upWhereKeyOnly},
        {"sdsCustoRentabilidadeLote", "select EMPRESA from GER_CUSTO_RENTABILIDADE_LOTE where EMPRESA = -1", textoAspas,
         upWhereKeyOnly},
        {"sdsItensPromo", {}, texto},
        {"sdsAux", {}, texto},
        // Work data sets of the server methods.
        {"sdsConsultaLoc", {}, {}, upWhereAll, false},
        {"sdsConsultaLoc1", {}, {}, upWhereAll, false},
    };
    return lista;
}

TdmGeralBDServer::TdmGeralBDServer(QObject* owner, TSQLConnection* conexao)
    : TServerModule(owner, QStringLiteral("dmGeralBDServer"), ServerModulePolicy(QStringLiteral("TdmGeralBDServer")),
                    conexao) {
    // The data sets are created first, since the key declarations name them; DataModuleCreate runs
    // after both steps.
    CriaDataSets(DataSets());
    const QStringList itemRevenda{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("ITEM_ESTOQUE")};
    // Dealer item rows are keyed by company, dealer and item.
    DeclaraChave({QStringLiteral("sdsRevenda"), QStringLiteral("sdsDetPeca")}, {itemRevenda, false, {}});
    // A message is identified by its date and its two users.
    DeclaraChave({QStringLiteral("sdsMensagemRec"), QStringLiteral("sdsMensagemEnv")},
                 {{QStringLiteral("DTA_MENSAGEM"), QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO_DESTINO")},
                  false,
                  {}});
    const QStringList planejamento{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("DEPARTAMENTO"),
                                   QStringLiteral("ANO_MES")};
    // The objective and cost lists share the four-field key; the lot list appends LOTE_ECONOMICO
    // after ANO_MES.
    DeclaraChave({QStringLiteral("sdsObjetivoDepartamento"), QStringLiteral("sdsCustoRentabilidade")},
                 {planejamento, true, {}});
    DeclaraChave({QStringLiteral("sdsCustoRentabilidadeLote")},
                 {planejamento + QStringList{QStringLiteral("LOTE_ECONOMICO")}, true, {}});
    DataModuleCreate();
    if (!dmGeralBDServer) dmGeralBDServer = this;
}

TdmGeralBDServer::~TdmGeralBDServer() {
    // The global is cleared only if it points to this instance, and before the module teardown.
    if (dmGeralBDServer == this) dmGeralBDServer = nullptr;
    DSServerModuleDestroy();
}

bool TdmGeralBDServer::CriadmServer(QString& pVersaoDll) {
    // The version argument is ignored, and creation always reports success.
    Q_UNUSED(pVersaoDll);
    return true;
}

// --- part list ----------------------------------------------------------------------------------------------

namespace {

// The general server module, whose prices, costs and parts movements the part list uses.
TdmGeralServer& GeralServer() {
    // Throws rather than returning null, so AtualizaSelPeca stops before availability and cost
    // when dmGeral or its server module is missing.
    if (!dmGeral || !dmGeral->dmGeralServer) throw rtl::Exception(QStringLiteral("O módulo geral não foi criado."));
    return *dmGeral->dmGeralServer;
}

double Numero(const TDataSet& ds, const char* campo) {
    return ds.FieldByName(QLatin1String(campo))->AsFloat();
}

// The warranty increase, in percent, of the current price policy (1 to 4); 0 for any other policy.
double PctPoliticaGarantia(int politica, const double (&pct)[4]) {
    // Policy 3 reads pct[2]; policy 0 or 5 gives 0, which the caller treats as no increase.
    return politica >= 1 && politica <= 4 ? pct[politica - 1] : 0;
}

// Policy values from the session, used as fractions: AtualizaSelPeca multiplies the price by 1 +
// value. Any other policy number gives 0 and leaves the price unchanged.
double ValorPolitica(int politica) {
    switch (politica) {
    case 1:
        return Aplicacao->Politica_1();
    case 2:
        return Aplicacao->Politica_2();
    case 3:
        return Aplicacao->Politica_3();
    case 4:
        return Aplicacao->Politica_4();
    default:
        return 0;
    }
}

} // namespace

void TdmGeralBDServer::AtualizaSelPeca(double& pGiroIdeal, double& pPrecoReal, double& pPrecoCusto, double& pDisponivel,
                                       int& pPrazoEntrega, QString& pClABC123, QString& pTemPromocao, int pItemEstoque,
                                       int pItemEstoqueSubstituto, bool pPreco, const QString& pValorizacao,
                                       const QString& pPromocoes, double pPctPolitica1Gar, double pPctPolitica2Gar,
                                       double pPctPolitica3Gar, double pPctPolitica4Gar, double pValPreco) {
    // Only these four outputs are reset. Price, cost and availability keep the caller's values
    // when pPreco cuts the method short.
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    pGiroIdeal = 0;
    pPrazoEntrega = 0;
    pClABC123.clear();
    pTemPromocao = QStringLiteral("N");

    // Classification of the substitute when there is one, and the replenishment model of that class.
    if (pItemEstoque > 0) {
        // A positive substitute replaces the item for the classification only. The prices,
        // promotions, availability and cost below use pItemEstoque.
        const int item = pItemEstoqueSubstituto > 0 ? pItemEstoqueSubstituto : pItemEstoque;
        const auto classe = Abre(*this,
                                 QStringLiteral("select CLASS_ABC, CLASS_XYZ from PEC_ITEM_REVENDA where EMPRESA ="
                                                " :EMPRESA and REVENDA = :REVENDA and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                                 {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"ITEM_ESTOQUE", item}});
        if (!classe->Eof()) {
            const QString abc = classe->FieldByName(QStringLiteral("CLASS_ABC"))->AsString();
            const QString xyz = classe->FieldByName(QStringLiteral("CLASS_XYZ"))->AsString();
            // Classes A and X give AX. With no dealer row, the classification stays empty and giro
            // and prazo stay 0.
            pClABC123 = abc + xyz;
            const auto modelo = Abre(*this,
                                     QStringLiteral("select GIRO_IDEAL, PRAZO_ENTREGA from PEC_MODELO_REPOSICAO where"
                                                    " EMPRESA = :EMPRESA and CLASS_ABC = :CLASS_ABC and CLASS_XYZ ="
                                                    " :CLASS_XYZ"),
                                     {{"EMPRESA", empresa}, {"CLASS_ABC", abc}, {"CLASS_XYZ", xyz}});
            // When there is no replenishment model for that class pair, giro and prazo stay 0.
            if (!modelo->Eof()) {
                pGiroIdeal = Numero(*modelo, "GIRO_IDEAL");
                pPrazoEntrega = modelo->FieldByName(QStringLiteral("PRAZO_ENTREGA"))->AsInteger();
            }
        }
    }
    if (pPreco) return;

    // The caller's price is rounded to cents before any policy, so 12.344 becomes 12.34.
    pPrecoReal = rtl::SimpleRoundTo(pValPreco, -2);
    if (Aplicacao->Usa_Politica_Preco()) {
        const int politica = Aplicacao->Politica_Atual();
        if (pValorizacao != QLatin1String("G")) {
            // Non-warranty pricing: with a policy value of 0.05, 100.00 becomes 105.00, and the
            // product is not rounded again.
            pPrecoReal = pPrecoReal * (1 + ValorPolitica(politica));
        } else {
            const double pct =
                PctPoliticaGarantia(politica, {pPctPolitica1Gar, pPctPolitica2Gar, pPctPolitica3Gar, pPctPolitica4Gar});
            // Warranty pricing adds pct percent, rounded to cents, so 10 percent of 100.00 adds
            // 10.00. A pct of 0 or below leaves the price as it is.
            if (pct > 0) pPrecoReal = pPrecoReal + rtl::SimpleRoundTo(pct * pPrecoReal / 100, -2);
        }
    }

    // The first valid promotion that lists the item gives its price.
    for (const QString& linha :
         pPromocoes.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts)) {
        // Lines are tried in order, and only the first with a PEC_ITEM_PROMOCAO row for the item
        // wins. Its price replaces the policy price outright and sets pTemPromocao to S.
        const auto promocao =
            Abre(*this,
                 QStringLiteral("select PRECO_PROMOCAO from PEC_ITEM_PROMOCAO where EMPRESA = :EMPRESA"
                                " and REVENDA = :REVENDA and PROMOCAO = :PROMOCAO and ITEM_ESTOQUE ="
                                " :ITEM_ESTOQUE"),
                 {{"EMPRESA", empresa},
                  {"REVENDA", revenda},
                  {"PROMOCAO", rtl::StrToInt(linha.trimmed())},
                  {"ITEM_ESTOQUE", pItemEstoque}});
        if (promocao->Eof()) continue;
        pPrecoReal = Numero(*promocao, "PRECO_PROMOCAO");
        pTemPromocao = QStringLiteral("S");
        break;
    }

    // Without a price, the average stock value, except on the screens that must not show it.
    const int menu = Aplicacao->UltimoMenuChamado();
    // Prices under 0.001 count as none. The average is VAL_ESTOQUE over QTD_CONTABIL, so 500 over
    // 4 gives 125. It is skipped when the accounting quantity is 0 or below.
    if (pPrecoReal < 0.001 && menu != 83100 && menu != 81000) {
        const auto estoque =
            Abre(*this,
                 QStringLiteral("select VAL_ESTOQUE, QTD_CONTABIL from PEC_ITEM_REVENDA where EMPRESA ="
                                " :EMPRESA and REVENDA = :REVENDA and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                 {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"ITEM_ESTOQUE", pItemEstoque}});
        if (!estoque->Eof() && estoque->FieldByName(QStringLiteral("QTD_CONTABIL"))->AsInteger() > 0)
            pPrecoReal = Numero(*estoque, "VAL_ESTOQUE") / Numero(*estoque, "QTD_CONTABIL");
    }

    // Uses the same menu numbers as the client's OpcaoDisponivel, so both lists must be kept
    // alike.
    const QString opcao =
        menu == 70200 || menu == 70730 || menu == 70780 ? QStringLiteral("OFICINA") : QStringLiteral("BALCAO");
    TdmGeralServer& geral = GeralServer();
    pDisponivel =
        geral.MovimentaItem(Conexao(), empresa, revenda, pItemEstoque, QStringLiteral("DISPONIVEL"), opcao, 0, true);
    pPrecoCusto = geral.CalculaPrecoCusto(empresa, revenda, pItemEstoque, QString(), 0);
}

void TdmGeralBDServer::RetornaPercAcrePartilha(int pCFOP, const QString& pUFCliente, double& pPercAcrescimoPartilha) {
    // Reads only the state rows of this CFOP whose destination and involved rates differ, for
    // dealers that enable the sharing increase, ordered by state.
    const auto ds =
        Abre(*this,
             QStringLiteral("select CU.UF, CU.ALIQ_ICMS_UF_DESTINO, CU.ALIQ_ICMS_UF_ENVOLVI,"
                            " CU.PER_ACRESCIMO_PARTILHA from FAT_CFOP_UF CU"
                            " join FAT_CODFISCAL_OPERACAO CFO on CFO.EMPRESA = CU.EMPRESA and CFO.REVENDA ="
                            " CU.REVENDA and CFO.CODFISCAL_OPERACAO = CU.CODFISCAL_OPERACAO"
                            " join GER_REVENDA GR on GR.EMPRESA = CU.EMPRESA and GR.REVENDA = CU.REVENDA"
                            " where CU.EMPRESA = :EMPRESA and CU.REVENDA = :REVENDA and"
                            " CU.CODFISCAL_OPERACAO = :CFOP and CU.ALIQ_ICMS_UF_DESTINO <>"
                            " CU.ALIQ_ICMS_UF_ENVOLVI and GR.USAR_PER_ACRESCIMO_PARTILHA = 'S' order by CU.UF"),
             {{"EMPRESA", Aplicacao->Empresa()}, {"REVENDA", Aplicacao->Revenda()}, {"CFOP", pCFOP}});
    // The first row for the client's state with both rates positive gives the percentage.
    // Otherwise the output keeps what the caller put in it, which CalculaLinhaSelPeca sets to 0.
    for (; !ds->Eof(); ds->Next()) {
        if (ds->FieldByName(QStringLiteral("UF"))->AsString() != pUFCliente) continue;
        if (Numero(*ds, "ALIQ_ICMS_UF_DESTINO") > 0 && Numero(*ds, "ALIQ_ICMS_UF_ENVOLVI") > 0) {
            pPercAcrescimoPartilha = Numero(*ds, "PER_ACRESCIMO_PARTILHA");
            return;
        }
    }
}
