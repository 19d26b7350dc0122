/*
 * Implements TICarrosMetodosClass, which binds a database connection and a company/dealer pair to
 * its datasets and carries out marketplace service calls. SetaConexao attaches the datasets and
 * derives the database kind that the SQL rewriting and date literals depend on. UsaICarros and
 * BuscaCNPJRevenda read the dealer's iCarros data, and BuscaCNPJRevenda caches it per pair. Envia
 * turns a request object into JSON, passes it through ModuloIntegra and reads the reply back;
 * Falha turns the exception being handled into an rtl::Exception labelled with the service. The
 * merge helpers choose update or insert per row, and the module is initialised when first needed
 * and finalised by the destructor.
 */
#include "marketplace/icarros_metodos.h"

#include "connection/reescrita_sql.h"
#include "marketplace/icarros_module.h"
#include "marketplace/icarros_redaction.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/sql_builders.h"
#include "utilities/zubo_utils.h"

namespace icarros {

namespace {

// The label of each service in its error texts, as the marketplace screens have always shown them.
QString Rotulo(int servico) {
    // Searched in order; a service without an entry is labelled by its number, so 99 gives "99".
    static const struct {
        int servico;
        const char* rotulo;
    } kRotulos[] = {
        {0, "Configura endereço do proxy"},
        {1, "Envia Credenciais"},
        {2, "Obtém Cores"},
        {3, "Obtém Acessórios"},
        {4, "Obtém Combustíveis"},
        {5, "Obtém Marcas"},
        {6, "Obtém Modelos"},
        {7, "Obtém Transmissões (Câmbio)"},
        {8, "Obtém Versões"},
        {9, "Obtém Provedores de Publicidade"},
        {10, "Obtém Preços de um determinado modelo/ano/km"},
        {11, "Obtém Dealers"},
        {12, "Obtém Anúncios"},
        {13, "Envia Anúncio"},
        {14, "Exclui Anúncio"},
        {15, "Informações Anúncio"},
        {16, "Atualiza Anúncio"},
        {17, "Envia Imagem Anúncio"},
        {18, "Exclui Imagem de Anúncio"},
        {19, "Ordena Imagens"},
        {20, "Obtém Leads"},
        {21, "Obtém Leads Desde Data"},
        {50, "Obtém transações"},
        {51, "Cria transação"},
        {52, "Informações transaçã"},
        {53, "Atualiza transaçã"},
        {54, "Obtém análise de crédito"},
        {80, "Envio de dados da venda (80)"},
        {81, "Cancelamento de Venda (81)"},
    };
    for (const auto& r : kRotulos)
        if (r.servico == servico) return QString::fromUtf8(r.rotulo);
    return QString::number(servico);
}

// The message of the exception being handled.
QString MensagemAtual() {
    try {
        // Rethrows the exception being handled, so this must run inside a catch block; with no
        // active exception, std::terminate is called. Exceptions of unknown type get a fixed text.
        throw;
    } catch (const rtl::Exception& e) {
        return e.Message;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

// The database kind the connection's driver name stands for. "Firebird" is the name this platform's
// Firebird driver reports; without it a Firebird connection would be taken for SQL Server.
QString BancoDadosDoDriver(const QString& driver) {
    // Any other name, including the empty one used when there is no connection, counts as SQL
    // Server.
    if (driver == QLatin1String("ORACLE") || driver == QLatin1String("DevartOracle")) return QStringLiteral("ORACLE");
    if (driver == QLatin1String("Interbase") || driver == QLatin1String("DevartInterBase") ||
        driver == QLatin1String("Firebird"))
        return QStringLiteral("INTERBASE");
    return QStringLiteral("SQLSERVER");
}

} // namespace

// ---- life cycle -------------------------------------------------------------------------------------------

TICarrosMetodosClass::TICarrosMetodosClass(bool UtilizaiCarros)
    : sdsAux1(std::make_unique<dal::TSQLDataSet>(nullptr, QStringLiteral("sdsAux1"))),
      sdsAux2(std::make_unique<dal::TSQLDataSet>(nullptr, QStringLiteral("sdsAux2"))),
      sdsExecutaDML(std::make_unique<dal::TSQLDataSet>(nullptr, QStringLiteral("sdsExecutaDML"))),
      sdsConsultaLoc1(std::make_unique<dal::TSQLDataSet>(nullptr, QStringLiteral("sdsConsultaLoc1"))),
      sdsConsultaLoc2(std::make_unique<dal::TSQLDataSet>(nullptr, QStringLiteral("sdsConsultaLoc2"))),
      sdsListaLeads(std::make_unique<dal::TSQLDataSet>(nullptr, QStringLiteral("sdsListaLeads"))),
      oPvErro(std::make_unique<TErroProcessoClass>()) {
    // The module is initialised only on request. bPvUtilizaiCarros records this so the destructor
    // finalises only what was initialised.
    if (UtilizaiCarros) {
        ModuloInicializa();
        inicializouIcarros = true;
    }
    bPvUtilizaiCarros = UtilizaiCarros;
}

TICarrosMetodosClass::~TICarrosMetodosClass() {
    // The datasets and the error object are released before the module is finalised.
    sdsAux1.reset();
    sdsAux2.reset();
    sdsExecutaDML.reset();
    sdsConsultaLoc1.reset();
    sdsConsultaLoc2.reset();
    sdsListaLeads.reset();
    oPvErro.reset();
    if (bPvUtilizaiCarros) {
        try {
            ModuloFinaliza();
        } catch (...) {
            // a destructor raises nothing; the module was loaded when it was initialised
        }
    }
}

// ---- JSON ----------------------------------------------------------------------------------------------------

// The values read back, in declaration order; the life-cycle flags and the resources are not among them.
#define ICA_METODOS_VALORES(F)                                                                                   \
    F(Integer, Empresa) F(Integer, Revenda) F(Integer, iPvEmpresaAnt) F(Integer, iPvRevendaAnt)                  \
    F(Integer, iPvDealerID) F(Text, BancoDados) F(Text, sPvRetorno) F(Text, sPvEnvio) F(Text, sPvUF)            \
    F(Text, sPvCNPJ) F(Ref<TErroProcessoClass>, oPvErro)

// The counter and both life-cycle flags are written, but ReadMembers reads back only ctd and the
// values. Assigning JSON therefore never changes whether the module counts as initialised.
void TICarrosMetodosClass::WriteMembers(ordered_json& out_, const WriteOptions& options_) const {
    ICA_FIELD_WRITE(Integer, ctd)
    ICA_FIELD_WRITE(Boolean, inicializouIcarros)
    ICA_METODOS_VALORES(ICA_FIELD_WRITE)
    ICA_FIELD_WRITE(Boolean, bPvUtilizaiCarros)
}

void TICarrosMetodosClass::ReadMembers(const ordered_json& in_) {
    ICA_FIELD_READ(Integer, ctd)
    ICA_METODOS_VALORES(ICA_FIELD_READ)
}

#undef ICA_METODOS_VALORES

void TICarrosMetodosClass::SetaConexao(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    SQLConnection = pSQLConnection;
    Empresa = pEmpresa;
    Revenda = pRevenda;
    // Every dataset gets the same open hook, no metadata fetch and the new connection. Calling
    // again rebinds them all and replaces the hook.
    for (dal::TSQLDataSet* ds : {sdsAux1.get(), sdsAux2.get(), sdsExecutaDML.get(), sdsConsultaLoc1.get(),
                                 sdsConsultaLoc2.get(), sdsListaLeads.get()}) {
        ds->BeforeOpen = [this](dal::TDataSet* dataSet) { sdsBeforeOpen(dataSet); };
        ds->GetMetadata = false;
        ds->SetSQLConnection(pSQLConnection);
    }
    // Derived from DriverName, so switching to another connection can change the database kind
    // used by later statements and date literals.
    BancoDados = BancoDadosDoDriver(pSQLConnection != nullptr ? pSQLConnection->DriverName : QString());
}

// ---- the dealer --------------------------------------------------------------------------------------------

bool TICarrosMetodosClass::UsaICarros() {
    bool usa = false;
    try {
        sdsAux1->Close();
        sdsAux1->SetCommandText(QStringLiteral("select ID_NO_ICARROS from GER_REVENDA where EMPRESA = ") +
                                QString::number(Empresa) + QStringLiteral(" and   REVENDA = ") +
                                QString::number(Revenda));
        sdsAux1->Open();
        // The dealer uses iCarros only when its row exists and ID_NO_ICARROS is not null. Any
        // error while querying counts as not using it.
        usa = !sdsAux1->IsEmpty() && !sdsAux1->FieldByName(QStringLiteral("ID_NO_ICARROS"))->IsNull();
        sdsAux1->Close();
    } catch (...) {
        usa = false;
    }
    // The first positive answer initialises the module and marks it for finalisation, even when
    // the constructor was told not to use it.
    if (usa && !inicializouIcarros) {
        ModuloInicializa();
        inicializouIcarros = true;
        bPvUtilizaiCarros = true;
    }
    return usa;
}

QString TICarrosMetodosClass::BuscaCNPJRevenda(int pEmpresa, int pRevenda) {
    // On a cache hit, the same pair returns the stored CNPJ without a query, and sPvUF and
    // iPvDealerID stay as last loaded.
    if (pEmpresa == iPvEmpresaAnt && pRevenda == iPvRevendaAnt) return sPvCNPJ;
    dal::TSQLDataSet& q = *sdsConsultaLoc1;
    q.Close();
    q.SetCommandText(QStringLiteral("select CNPJ, UF, ID_NO_ICARROS, TIPO_MARCA  from GER_REVENDA where EMPRESA = ") +
                     QString::number(pEmpresa) + QStringLiteral(" and   REVENDA = ") + QString::number(pRevenda));
    q.Open();
    // With no row, only the CNPJ is cleared; sPvUF and iPvDealerID keep their earlier values while
    // the new pair is still recorded below.
    if (q.IsEmpty()) {
        sPvCNPJ.clear();
    } else {
        // The column is text in this schema: a value that is not a whole number is refused before the cache
        // changes, so no later call works with another dealer's data.
        const QString id = q.FieldByName(QStringLiteral("ID_NO_ICARROS"))->AsString().trimmed();
        int dealerId = 0;
        // An empty id leaves dealerId at 0. The throw happens before the pair is recorded, so the
        // next call for the same pair queries again.
        if (!id.isEmpty() && !rtl::TryStrToInt(id, dealerId))
            throw rtl::EConvertError(
                QStringLiteral("O identificador no iCarros da revenda (ID_NO_ICARROS) não é um número: '%1'.").arg(id));
        sPvCNPJ = q.FieldByName(QStringLiteral("CNPJ"))->AsString();
        sPvUF = q.FieldByName(QStringLiteral("UF"))->AsString();
        iPvDealerID = dealerId;
    }
    iPvEmpresaAnt = pEmpresa;
    iPvRevendaAnt = pRevenda;
    q.Close();
    return sPvCNPJ;
}

// ---- statements and the internal log ----------------------------------------------------------------------

bool TICarrosMetodosClass::ExecutaComando(const QString& Texto) {
    try {
        sdsExecutaDML->Close();
        sdsExecutaDML->SetCommandText(Texto);
        // Returns true only when at least one row changed. An update that matches nothing also
        // returns false, and errors are swallowed.
        return sdsExecutaDML->ExecSQL(true) > 0;
    } catch (...) {
        return false;
    }
}

void TICarrosMetodosClass::ExecutaDML(const QString& texto) {
    sdsExecutaDML->Close();
    sdsExecutaDML->SetCommandText(texto);
    // Unlike ExecutaComando, errors propagate here and the row count is ignored.
    sdsExecutaDML->ExecSQL(true);
}

void TICarrosMetodosClass::GravaLogInterno(const QString& Conteudo) {
    ++ctd;
    // The counter grows even when the insert fails. The seventh entry, for example, starts with
    // "0007 - ", and QuotedStr quotes the whole line for the statement.
    const QString linha = QStringLiteral("%1 - ").arg(ctd, 4, 10, QLatin1Char('0')) + Conteudo;
    try {
        ExecutaComando(QStringLiteral("insert into LOG (DTA_HORA, CONTEUDO)  values (") +
                       DataHoraPSql(BancoDados, rtl::Now()) + QLatin1Char(',') + rtl::QuotedStr(linha) +
                       QLatin1Char(')'));
    } catch (...) {
        // the log never stops the work it records (a date literal for an unknown kind, say)
    }
}

int TICarrosMetodosClass::QtdeOcorrencias(const QString& SubTexto, const QString& Texto) {
    if (SubTexto.isEmpty()) return 0;
    int count = 0;
    // Occurrences are counted without overlap, so "aa" in "aaaa" counts 2; an empty substring
    // counts 0.
    for (qsizetype p = Texto.indexOf(SubTexto); p >= 0; p = Texto.indexOf(SubTexto, p + SubTexto.size()))
        ++count;
    return count;
}

void TICarrosMetodosClass::sdsBeforeOpen(dal::TDataSet* DataSet) {
    auto* ds = qobject_cast<dal::TSQLDataSet*>(DataSet);
    // Every opening is rewritten for the current database kind and dealer; datasets of other types
    // open unchanged.
    if (ds != nullptr)
        cnx::ReescreveAntesDeAbrir(*ds, BancoDados, Revenda, cnx::TEscritaParametros::SomenteComSubSelect);
}

// ---- the service call -------------------------------------------------------------------------------------

bool TICarrosMetodosClass::IniciaServico(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    SetaConexao(pSQLConnection, pEmpresa, pRevenda);
    // The connection is rebound first, so UsaICarros queries the new company and dealer.
    return UsaICarros();
}

void TICarrosMetodosClass::Envia(int servico, const JsonMessage& envio, JsonMessage& retorno) {
    // Only service 1 is redacted, and only in the stored copy; ModuloIntegra still receives the
    // full text. When WithoutPasswords gives nothing, the stored copy is empty.
    const QString texto = envio.AsJSON(false, false);
    // The object keeps no passwords: what it holds may end up in logs and screens.
    sPvEnvio =
        servico == 1 ? QString::fromStdString(WithoutPasswords(texto.toStdString()).value_or(std::string())) : texto;
    // The raw reply is stored before parsing, so it stays available when AssignFromJSON throws on
    // a malformed or non-object reply.
    sPvRetorno = ModuloIntegra(servico, texto);
    retorno.AssignFromJSON(sPvRetorno);
}

void TICarrosMetodosClass::Falha(int servico, const QString& sufixo, bool gravaRetorno) {
    // Must run inside a catch block, since MensagemAtual rethrows the current exception. It always
    // ends by throwing.
    const QString causa = MensagemAtual();
    oPvErro->Erro = QStringLiteral("Erro ao processar serviço [") + Rotulo(servico) + QStringLiteral("]: ") + causa;
    // With gravaRetorno, the raw reply is replaced by the error object's JSON.
    if (gravaRetorno) sPvRetorno = oPvErro->AsJSON(false, false);
    // For example, service 21 with suffix X gives "Erro ao processar serviço [Obtém Leads Desde
    // Data]: " followed by the cause, then " - X".
    throw rtl::Exception(sufixo.isEmpty() ? oPvErro->Erro : oPvErro->Erro + QStringLiteral(" - ") + sufixo);
}

void TICarrosMetodosClass::TestaStatus(const Ref<TStatusClass>& status) {
    // A reply without Status raises, and so does any code other than 0; code 0 means success.
    if (!status) throw rtl::Exception(QStringLiteral("A resposta do iCarros não trouxe o Status."));
    if (status->Codigo != 0)
        throw rtl::Exception(QStringLiteral("Código=") + QString::number(status->Codigo) +
                             QStringLiteral(" Descrição=") + status->Descricao);
}

// ---- table merges -----------------------------------------------------------------------------------------

void TICarrosMetodosClass::AbreConsulta(dal::TSQLDataSet& consulta, const QString& texto) {
    consulta.Close();
    consulta.SetCommandText(texto);
    consulta.Open();
    // The merged keys belong to one query, so opening a new query clears them.
    chavesMescladas_.clear();
}

void TICarrosMetodosClass::FechaConsulta(dal::TSQLDataSet& consulta) {
    consulta.Close();
}

void TICarrosMetodosClass::MesclaLinha(dal::TSQLDataSet& consulta, const QString& camposChave, const QVariant& chave,
                                       const QString& update, const QString& tabela,
                                       const std::function<void(TInsert&)>& preencheInsert, QString* emExecucao) {
    QString texto;
    // A key already merged in this pass takes the update path without relying on Locate. A
    // duplicate key later in the same pass is therefore not inserted twice.
    if (chavesMescladas_.contains(chave) || consulta.Locate(camposChave, chave)) {
        texto = update;
    } else {
        TInsert insert(tabela, BancoDados);
        preencheInsert(insert);
        texto = MontaSQLInsert(insert);
    }
    // The statement is handed out before it runs, so the caller can report it if ExecutaDML
    // throws.
    if (emExecucao != nullptr) *emExecucao = texto;
    ExecutaDML(texto);
    // The key is recorded only after the statement succeeds; a failing statement leaves it
    // unmerged.
    chavesMescladas_.append(chave);
}

// ---- the form's entries -----------------------------------------------------------------------------------

namespace {

void ExigeConexao(dal::TSQLConnection* pSQLConnection) {
    if (pSQLConnection == nullptr)
        throw rtl::Exception(QStringLiteral("Conexão com o banco de dados não informada para o iCarros."));
}

} // namespace

void EnviaCredenciaisICarros(dal::TSQLConnection* pSQLConnection, int Empresa, int Revenda, const QString& Senha,
                             const QString& Login, const QString& SenhaFinanceira, const QString& LoginFinanceira,
                             QString& Retorno) {
    ExigeConexao(pSQLConnection);
    // The temporary object initialises the module and finalises it when it goes out of scope at
    // the end of this call.
    TICarrosMetodosClass metodos(true);
    // Retorno changes only when the service returns a value.
    if (auto resposta =
            metodos.ICarrosServico1(pSQLConnection, Empresa, Revenda, Senha, Login, SenhaFinanceira, LoginFinanceira))
        Retorno = *resposta;
}

void BuscaPlanosICarros(dal::TSQLConnection* pSQLConnection, int Empresa, int Revenda) {
    ExigeConexao(pSQLConnection);
    TICarrosMetodosClass metodos(true);
    // Follows the same pattern: the object, and the module with it, lives for this one call.
    metodos.ICarrosServico11(pSQLConnection, Empresa, Revenda);
}

} // namespace icarros
