/*
 * Builds the billing-parameters server module from its data-set and key tables, binds its five
 * work data sets by name, and registers the first instance in the global pointer. The server
 * methods then write through those work data sets. AtualizaNFE stores an invoice's XML as a
 * windows-1252 blob through sdsBux. AtualizaNossoNumero updates a title's collection reference
 * through sdsConsultaLoc, on a connection the caller chooses. VerificaTipoClienteObr reads the
 * dealer's FAT_PARAMETRO flag for a customer category through sdsConsultaLoc1. Each method closes
 * its data set before giving it a new text.
 */
#include "data/billing/dm_faturamento2_server.h"

#include <QStringEncoder>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

// Points at the first module constructed. Later instances leave it alone, and only that instance's
// destructor clears it.
TdmFaturamento2Server* dmFaturamento2Server = nullptr;

TdmFaturamento2Server::TdmFaturamento2Server(QObject* owner, TSQLConnection* conexao)
    : TServerModule(owner, QStringLiteral("dmFaturamento2Server"),
                    ServerModulePolicy(QStringLiteral("TdmFaturamento2Server")), conexao) {
    // The data sets are created from the table before the lookups below, which find the work data
    // sets by name among them; the keys are declared right after.
    CriaDataSets(DataSets());
    DeclaraChaves(Chaves());
    // Each name looked up here is one that DataSets lists without a provider.
    auto sds = [this](const char* nome) { return FindComponentAs<TSQLDataSet>(QLatin1String(nome)); };
    sdsBux = sds("sdsBux");
    sdsConsultaLoc = sds("sdsConsultaLoc");
    sdsConsultaLoc1 = sds("sdsConsultaLoc1");
    sdsCalcComisVendasLoc = sds("sdsCalcComisVendasLoc");
    sdsAux = sds("sdsAux");
    // Runs only once the five work pointers are set.
    DataModuleCreate();
    if (!dmFaturamento2Server) dmFaturamento2Server = this;
}

TdmFaturamento2Server::~TdmFaturamento2Server() {
    // Destroying a second instance leaves the registered one in place.
    if (dmFaturamento2Server == this) dmFaturamento2Server = nullptr;
    DSServerModuleDestroy();
}

bool TdmFaturamento2Server::CriadmServer(QString& pVersaoDll) {
    // No module library is loaded, so the version comes back empty and the start always reports
    // success.
    pVersaoDll.clear();
    return true;
}

namespace {

// A whole number written into a statement: the value as a number, or EConvertError naming it.
QString Inteiro(const QString& valor) {
    // Surrounding blanks are trimmed and the number is written back in canonical form: " 0042 "
    // becomes "42", while "12a" raises before any statement text is built.
    return QString::number(rtl::StrToInt64(valor.trimmed()));
}

} // namespace

void TdmFaturamento2Server::AtualizaNFE(const QString& pNumeroNF, const QString& pSerieNF,
                                        const QString& pTipoTransacao, const QString& pContador,
                                        const QString& pXMLNFE) {
    // Without a session, both company and dealer are written as 0.
    AtualizaNFE(Aplicacao ? Aplicacao->Empresa() : 0, Aplicacao ? Aplicacao->Revenda() : 0, pNumeroNF, pSerieNF,
                pTipoTransacao, pContador, pXMLNFE);
}

void TdmFaturamento2Server::AtualizaNFE(int pEmpresa, int pRevenda, const QString& pNumeroNF,
                                        const QString& pSerieNF, const QString& pTipoTransacao,
                                        const QString& pContador, const QString& pXMLNFE) {
    // Checked before anything runs: both go into the text without quotes.
    const QString numero = Inteiro(pNumeroNF);
    // Both conversions run before sdsBux is touched, so a bad value leaves the data set as it was.
    const QString contador = Inteiro(pContador);
    sdsBux->Close();
    // Closed and cleared so that nothing of an earlier statement stays on sdsBux.
    sdsBux->Params().Clear();
    // Only the XML is a parameter; the key goes into the text. For company 1, dealer 2, number
    // "123", series "1", transaction "S" and counter "7", the filter reads EMPRESA = 1 AND REVENDA
    // = 2 AND NUMERO_NOTA_FISCAL = 123 AND SERIE_NOTA_FISCAL = '1' AND TIPO_TRANSACAO = 'S' AND
    // CONTADOR = 7.
    sdsBux->SetCommandText(QStringLiteral("UPDATE FAT_MOVIMENTO_NFE  SET XML_NFE    =  :XML_NFE  WHERE EMPRESA = ") +
                           rtl::IntToStr(pEmpresa) + QStringLiteral("   AND REVENDA = ") + rtl::IntToStr(pRevenda) +
                           QStringLiteral("   AND NUMERO_NOTA_FISCAL = ") + numero +
                           QStringLiteral("   AND SERIE_NOTA_FISCAL = ") + rtl::QuotedStr(pSerieNF) +
                           QStringLiteral("   AND TIPO_TRANSACAO = ") + rtl::QuotedStr(pTipoTransacao) +
                           QStringLiteral("   AND CONTADOR = ") + contador);
    TParam* xml = sdsBux->ParamByName(QStringLiteral("XML_NFE"));
    // Typed as a blob so the encoded bytes are bound as binary rather than as text.
    xml->DataType = ftBlob;
    QStringEncoder ansi("windows-1252");
    // The encoder turns the string into the code page's bytes, which become the parameter's value.
    xml->SetValue(QByteArray(ansi.encode(pXMLNFE)));
    sdsBux->ExecSQL();
    // After a successful update sdsBux is left closed and without parameters; a failing ExecSQL
    // skips these two steps.
    sdsBux->Close();
    sdsBux->Params().Clear();
}

void TdmFaturamento2Server::AtualizaNossoNumero(int pEmpresa, int pRevenda, int PTitulo, int PCliente,
                                                const QString& PDuplicata, const QString& PNossoNumero,
                                                const QString& PDigNossoNumero, TSQLConnection* PConexao) {
    // Set before the try, so sdsConsultaLoc stays on PConexao even when the update fails, and
    // later users of it run on that connection.
    sdsConsultaLoc->SetSQLConnection(PConexao);
    try {
        sdsConsultaLoc->Close();
        // Written without quotes: anything but a whole number runs nothing.
        const QString nossoNumero = Inteiro(PNossoNumero);
        sdsConsultaLoc->SetCommandText(
            QStringLiteral("update FIN_TITULO   set NOSSONUMERO = ") + nossoNumero + QStringLiteral(",") +
            QStringLiteral("       DV_NOSSO_NUMERO = ") + rtl::QuotedStr(PDigNossoNumero) +
            QStringLiteral(" where EMPRESA     = ") + rtl::IntToStr(pEmpresa) +
            QStringLiteral("   and REVENDA     = ") + rtl::IntToStr(pRevenda) +
            QStringLiteral("   and TITULO      = ") + rtl::IntToStr(PTitulo) + QStringLiteral("   and CLIENTE     = ") +
            rtl::IntToStr(PCliente) + QStringLiteral("   and DUPLICATA   = ") + rtl::QuotedStr(PDuplicata));
        // The number of rows changed is not checked: a key that matches nothing returns as quietly
        // as a success.
        sdsConsultaLoc->ExecSQL();
    } catch (...) {
        // The caller is told nothing, whatever happened.
    }
}

namespace {

// The customer categories whose mandatory fields a flag of FAT_PARAMETRO enforces.
const struct {
    const char* Categoria;
    // A column of the select below, read back by FieldByName.
    const char* Flag;
} kCategoriasObrigatorias[] = {
    {"E", "OBRIGA_CAMPOS_CLI_ESPECIAL"},    {"N", "OBRIGA_CAMPOS_CLI_NORMAL"}, {"P", "OBRIGA_CAMPOS_CLI_PROSPECCAO"},
    {"L", "OBRIGA_CAMPOS_CLI_LISTA_NEGRA"}, {"1", "OBRIGA_CAMPOS_CLI_OURO"},   {"2", "OBRIGA_CAMPOS_CLI_PRATA"},
    {"3", "OBRIGA_CAMPOS_CLI_BRONZE"},
};

} // namespace

bool TdmFaturamento2Server::VerificaTipoClienteObr(const QString& pTipoCliente) {
    sdsConsultaLoc1->Close();
    sdsConsultaLoc1->SetCommandText(
        QStringLiteral("select OBRIGA_CAMPOS_CLI_ESPECIAL,          OBRIGA_CAMPOS_CLI_NORMAL,            "
                       "OBRIGA_CAMPOS_CLI_PROSPECCAO,        OBRIGA_CAMPOS_CLI_LISTA_NEGRA,        "
                       "OBRIGA_CAMPOS_CLI_OURO,        OBRIGA_CAMPOS_CLI_PRATA,        OBRIGA_CAMPOS_CLI_BRONZE    "
                       "from FAT_PARAMETRO  where EMPRESA = ") +
        rtl::IntToStr(Aplicacao ? Aplicacao->Empresa() : 0) + QStringLiteral("   and REVENDA = ") +
        rtl::IntToStr(Aplicacao ? Aplicacao->Revenda() : 0));
    // The dealer's parameters are read from the row the cursor stands on after opening.
    sdsConsultaLoc1->Open();
    bool obriga = false;
    // Categories compare exactly, case included. "1" reads OBRIGA_CAMPOS_CLI_OURO, and a category
    // outside the seven, such as "e" or "X", leaves the result false. The loop visits all seven
    // entries, but each category appears once, so at most one assignment happens.
    for (const auto& c : kCategoriasObrigatorias)
        if (pTipoCliente == QLatin1String(c.Categoria))
            obriga = sdsConsultaLoc1->FieldByName(QLatin1String(c.Flag))->AsString() == QLatin1String("S");
    // Closed before returning, so the next call reopens with a fresh text.
    sdsConsultaLoc1->Close();
    return obriga;
}
