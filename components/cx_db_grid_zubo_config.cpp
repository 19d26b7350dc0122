// The saved configurations of TcxDBGridZubo: reading and writing GER_GRID_USUARIO, the colour text, and
// the design layouts kept in memory.

#include <QTableView>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_chart_view.h"
#include "components/cx_grid_table_view.h"
#include "components/remote_road.h"
#include "connection/conexao_server_client.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/data/provider.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

// Marks where the stored bytes switch from the view's layout stream to the colour text that
// StringConfigAuxiliar writes.
const QString kInicio = QStringLiteral("<CONFIGURACAO>");
// The row key is user, unit (form name), grid (view name) and counter, bound through Chave on the
// direct road.
const QString kCondicoes = QStringLiteral(
    " where USUARIO   = :USUARIO and NOME_UNIT = :NOME_UNIT and NOME_GRID = :NOME_GRID and CONTADOR  = :CONTADOR");

// The same conditions with the values written in (the remote road takes texts), every text quoted.
QString CondicoesLiterais(int usuario, const QString& unit, const QString& grid, int contador) {
    // For example, usuario 5, unit "FRM", grid "TV" and contador 0 give " where USUARIO   = 5 and
    // NOME_UNIT = 'FRM' and NOME_GRID = 'TV' and CONTADOR  = 0", in the same shape as kCondicoes.
    return QStringLiteral(" where USUARIO   = ") + QString::number(usuario) + QStringLiteral(" and NOME_UNIT = ") +
           rtl::QuotedStr(unit) + QStringLiteral(" and NOME_GRID = ") + rtl::QuotedStr(grid) +
           QStringLiteral(" and CONTADOR  = ") + QString::number(contador);
}

// The four names must match the placeholders of kCondicoes; the insert in WriteConfiguration uses
// other names and so binds its own.
void Chave(dal::TParams& params, int usuario, const QString& unit, const QString& grid, int contador) {
    params.ParamByName(QStringLiteral("USUARIO"))->SetAsInteger(usuario);
    params.ParamByName(QStringLiteral("NOME_UNIT"))->SetAsString(unit);
    params.ParamByName(QStringLiteral("NOME_GRID"))->SetAsString(grid);
    params.ParamByName(QStringLiteral("CONTADOR"))->SetAsInteger(contador);
}

} // namespace

// Returns the text between the first opening tag and the next closing tag after it, or empty when
// either is missing. For example, for "<A>x</A>" with tag "A": i=0, inicio=3, fim=4, which gives
// "x".
QString TcxDBGridZubo::ObtemTagConfiguracao(const QString& StrStream, const QString& sLcTagIni) const {
    const QString abre = QLatin1Char('<') + sLcTagIni + QLatin1Char('>');
    const QString fecha = QStringLiteral("</") + sLcTagIni + QLatin1Char('>');
    const qsizetype i = StrStream.indexOf(abre);
    if (i < 0) return QString();
    const qsizetype inicio = i + abre.size();
    const qsizetype fim = StrStream.indexOf(fecha, inicio);
    return fim < 0 ? QString() : StrStream.mid(inicio, fim - inicio);
}

// The tags written here are the ones ApplyConfiguration reads back; each line ends with CRLF, and
// the block opens with kInicio so the reader can split it off the layout.
QString TcxDBGridZubo::StringConfigAuxiliar() const {
    const QString crlf = QStringLiteral("\r\n");
    auto linha = [&](const char* tag, const QString& valor) {
        const QString t = QString::fromLatin1(tag);
        return QLatin1Char('<') + t + QLatin1Char('>') + valor + QStringLiteral("</") + t + QLatin1Char('>') + crlf;
    };
    return kInicio + crlf + linha("COR-BKG-TITULO", ColorToString(cxEstiloTitulo->Color())) +
           linha("COR-BKG-GRUPO", ColorToString(cxEstiloGrupo->Color())) +
           linha("COR-BKG-LINHA", ColorToString(cxEstiloLinha->Color())) +
           linha("COR-BKG-TOTTITULO", ColorToString(cxEstiloTotalTitulo->Color())) +
           linha("LEG-BKG-VALOR", QString::number(cxEstiloGraficoLegenda->Tag())) + QStringLiteral("</CONFIGURACAO>") +
           crlf;
}

// The stored configuration: the view's layout, then the colour text from "<CONFIGURACAO>" on. The layout is
// checked before anything changes, so an unreadable row leaves the view as it was.
void TcxDBGridZubo::ApplyConfiguration(TcxCustomGridView* view, const QByteArray& configuracao) {
    // Without the marker, the whole blob counts as layout and the colour text is empty, so every
    // colour falls back to clDefault and the legend mode to 0.
    const qsizetype at = configuracao.indexOf(kInicio.toLatin1());
    const QByteArray stream = at >= 0 ? configuracao.left(at) : configuracao;
    const QString cores = at >= 0 ? QString::fromUtf8(configuracao.mid(at)) : QString();
    // A layout part made only of whitespace skips both layout steps, and only the colours are
    // applied.
    const bool temLayout = !stream.trimmed().isEmpty();
    if (temLayout) LayoutFromBytes(stream);
    // Resetting first means a tag missing from the text leaves that style at its default rather
    // than at the previous colour.
    SetarVariaveisPadrao();
    auto cor = [&](const char* tag) {
        const QString t = ObtemTagConfiguracao(cores, QString::fromLatin1(tag));
        return StringToColorDef(t.isEmpty() ? QStringLiteral("clDefault") : t);
    };
    cxEstiloTitulo->SetColor(cor("COR-BKG-TITULO"));
    cxEstiloGrupo->SetColor(cor("COR-BKG-GRUPO"));
    cxEstiloLinha->SetColor(cor("COR-BKG-LINHA"));
    cxEstiloTotalTitulo->SetColor(cor("COR-BKG-TOTTITULO"));
    const QString legenda = ObtemTagConfiguracao(cores, QStringLiteral("LEG-BKG-VALOR"));
    // A blank value gives 0, and QString::toInt also yields 0 for text that is not a number.
    cxEstiloGraficoLegenda->SetTag(legenda.trimmed().isEmpty() ? 0 : legenda.trimmed().toInt());
    // This pushes the new colours and legend mode into every view, not only the restored one.
    AjustaPropriedadesDefault(false);
    // The layout is applied after the styles, so the view ends with its stored layout on top of
    // the freshly applied styles.
    if (temLayout) RestoreDesignLayout(view, QString::fromUtf8(stream));
}

// Every column of a table view is hidden before RestoreFromStream runs; chart views go straight to
// the stream. The same bytes first go through LayoutFromBytes.
void TcxDBGridZubo::RestoreDesignLayout(TcxCustomGridView* view, const QString& stream) {
    const QByteArray bytes = stream.toUtf8();
    LayoutFromBytes(bytes);
    if (auto* table = qobject_cast<TcxGridDBTableView*>(view)) {
        for (TcxGridDBColumn* c : table->Columns()) c->Visible = false;
    }
    view->RestoreFromStream(bytes);
}

// Returns false when no usable connection exists (direct road: no connection or a closed one;
// remote road: no RemoteServer), and true once the select has run, with found telling whether a
// row exists. The bytes are copied out before the dataset is closed.
bool TcxDBGridZubo::ReadConfiguration(const QString& unit, const QString& grid, QByteArray& configuracao,
                                      bool& found) {
    found = false;
    if (!IsRemoteRoad(Tecnologia)) {
        if (!SQLConnection || !SQLConnection->Connected()) return false;
        // The dataset is closed before its connection and text change, because sdsAux is reused
        // for every read.
        sdsAux->Close();
        sdsAux->SetSQLConnection(SQLConnection);
        sdsAux->SetCommandText(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO") + kCondicoes);
        Chave(sdsAux->Params(), Usuario, unit, grid, Contador);
        sdsAux->Open();
        if (!sdsAux->IsEmpty()) {
            found = true;
            configuracao = sdsAux->FieldByName(QStringLiteral("CONFIGURACAO"))->AsBytes();
        }
        sdsAux->Close();
        return true;
    }
    if (!RemoteServer) return false;
    fcdsDBGridZubo->Close();
    fcdsDBGridZubo->SetProvider(GridLayoutProvider(RemoteServer));
    fcdsDBGridZubo->CommandText = QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO") +
                                  CondicoesLiterais(Usuario, unit, grid, Contador);
    fcdsDBGridZubo->Open();
    if (!fcdsDBGridZubo->IsEmpty()) {
        found = true;
        configuracao = fcdsDBGridZubo->FieldByName(QStringLiteral("CONFIGURACAO"))->AsBytes();
    }
    fcdsDBGridZubo->Close();
    return true;
}

// DatabaseError raises, so a grid without an active view ends in the catch below and shows the
// message. The unit and grid keys are upper-cased, matching what GravaPadraoGrid writes.
// AfterRestoreConf runs on success, on failure and when no row was found.
bool TcxDBGridZubo::RestauraPadraoGrid() {
    bool resultado = false;
    try {
        TcxCustomGridView* view = ActiveView();
        if (!view) dal::DatabaseError(QStringLiteral("Grid has no active view"));
        QByteArray configuracao;
        bool found = false;
        resultado = ReadConfiguration(NomeFormPai().toUpper(), view->Name().toUpper(), configuracao, found);
        if (found) ApplyConfiguration(view, configuracao);
    } catch (const rtl::Exception& e) {
        ShowError(QStringLiteral("Erro ao restaurar as configurações da grade!"),
                  QStringLiteral("¡Error al restaurar las configuraciones de la grada!"), e.Message);
        resultado = false;
    }
    AfterRestoreConf();
    return resultado;
}

// With somenteUpdate, only the CONFIGURACAO of an existing row is rewritten, and an update that
// matches no row stores nothing. Otherwise, the row is deleted and inserted again. The insert uses
// its own placeholder names, so its key is bound by valores rather than by Chave, and the blob
// type is set before its value.
void TcxDBGridZubo::WriteConfiguration(const QString& unit, const QString& grid, const QString& descricao,
                                       const QByteArray& configuracao, bool somenteUpdate) {
    const QString update = QStringLiteral("update GER_GRID_USUARIO set CONFIGURACAO = :CONFIGURACAO ");
    const QString insert = QStringLiteral(
        "insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, CONTADOR, DES_CONFIGURACAO) "
        "values (:USUARIO, :NOMEUNIT, :NOMEGRID, :CONFIGURACAO, :CONTADOR, :DESCONF)");
    auto valores = [&](dal::TParams& p, bool comChave) {
        p.ParamByName(QStringLiteral("CONFIGURACAO"))->DataType = dal::ftBlob;
        p.ParamByName(QStringLiteral("CONFIGURACAO"))->SetValue(configuracao);
        if (!comChave) return;
        p.ParamByName(QStringLiteral("USUARIO"))->SetAsInteger(Usuario);
        p.ParamByName(QStringLiteral("NOMEUNIT"))->SetAsString(unit);
        p.ParamByName(QStringLiteral("NOMEGRID"))->SetAsString(grid);
        p.ParamByName(QStringLiteral("CONTADOR"))->SetAsInteger(Contador);
        p.ParamByName(QStringLiteral("DESCONF"))->SetAsString(descricao);
    };
    if (!IsRemoteRoad(Tecnologia)) {
        dal::TSQLDataSet comando;
        comando.SetSQLConnection(SQLConnection);
        if (somenteUpdate) {
            comando.SetCommandText(update + kCondicoes);
            valores(comando.Params(), false);
            // The blob is bound before the key, and both go into the same Params of the update
            // text.
            Chave(comando.Params(), Usuario, unit, grid, Contador);
            comando.ExecSQL();
            return;
        }
        // Delete and insert together: a failed insert keeps the configuration that was there.
        dal::RunInTransaction(SQLConnection.data(), [&] {
            comando.SetCommandText(QStringLiteral("delete from GER_GRID_USUARIO") + kCondicoes);
            Chave(comando.Params(), Usuario, unit, grid, Contador);
            comando.ExecSQL();
            comando.SetCommandText(insert);
            valores(comando.Params(), true);
            comando.ExecSQL();
        });
        return;
    }
    dal::TClientDataSet temporario;
    // On the remote road the update key is written as literals, and only the blob travels as a
    // parameter; FetchParams gets the parameter list for the current text before the values are
    // filled.
    temporario.SetProvider(GridLayoutProvider(RemoteServer));
    if (somenteUpdate) {
        temporario.CommandText = update + CondicoesLiterais(Usuario, unit, grid, Contador);
        temporario.FetchParams();
        valores(temporario.Params(), false);
        temporario.Execute();
        return;
    }
    // Delete and insert in one transaction of the remote server, as on the direct road.
    const bool feito = RunInRemoteTransaction(fConexaoSC, [&] {
        // A failed delete raises with the server's message inside the transaction, so the insert
        // is never attempted.
        if (!fConexaoSC->ExecutaDML(QStringLiteral("delete from GER_GRID_USUARIO") +
                                        CondicoesLiterais(Usuario, unit, grid, Contador),
                                    false))
            dal::DatabaseError(fConexaoSC->GetMensagemErro());
        temporario.CommandText = insert;
        temporario.FetchParams();
        valores(temporario.Params(), true);
        temporario.Execute();
    });
    // RunInRemoteTransaction reports failure by its result, which is turned into an exception here
    // so GravaPadraoGrid shows it.
    if (!feito) dal::DatabaseError(fConexaoSC->GetMensagemErro());
}

// Counter 0 is the user's default configuration and gets a fixed description in the chosen
// language; any other counter is described by the grid name. The remote road needs the
// server-client module, the connection and the server, while the direct road needs only the
// connection. A missing one returns false without a message. The stored bytes are the view's
// stream followed by the colour block, the split that ApplyConfiguration undoes.
bool TcxDBGridZubo::GravaPadraoGrid(bool bLcSomenteUpdate) {
    try {
        TcxCustomGridView* view = ActiveView();
        if (!view) dal::DatabaseError(QStringLiteral("Grid has no active view"));
        const QString grid = view->Name().toUpper();
        const QString descricao =
            Contador == 0 ? (Idioma == 2 ? QStringLiteral("CONFIGURACIÓN PATRÓN") : QStringLiteral("CONFIGURAÇÃO PADRÃO"))
                          : grid;
        if (IsRemoteRoad(Tecnologia) ? !(fConexaoSC && SQLConnection && RemoteServer) : !SQLConnection) return false;
        WriteConfiguration(NomeFormPai().toUpper(), grid, descricao, view->StoreToStream() + StringConfigAuxiliar().toUtf8(),
                           bLcSomenteUpdate);
        return true;
    } catch (const rtl::Exception& e) {
        ShowError(QStringLiteral("Erro ao gravar as configurações da grade!"),
                  QStringLiteral("¡Error al grabar las configuraciones de la grada!"), e.Message);
        return false;
    }
}

// This runs once per view name. Before the saved default is applied, the view's current layout is
// appended to sPvConfiguracoes between markers so LimpaConfiguracao can return to it. For example,
// view "tvCli" adds "<INICIO-tvCli>...<FIM-tvCli>" and the list item "<tvCli>".
void TcxDBGridZubo::RestauraConfiguracaoPadrao() {
    try {
        TcxCustomGridView* view = ActiveView();
        if (!view) return;
        const QString item = QLatin1Char('<') + view->Name() + QLatin1Char('>');
        if (sPvListaAbasCriadas.contains(item)) return;
        sPvConfiguracoes += QStringLiteral("<INICIO-") + view->Name() + QLatin1Char('>') +
                            QString::fromUtf8(view->StoreToStream()) + QStringLiteral("<FIM-") + view->Name() +
                            QLatin1Char('>');
        const int contador = Contador;
        // Counter 0 is forced for the read. RestauraPadraoGrid catches its own errors, so the
        // caller's counter is always put back. The view is marked even when no row was found.
        Contador = 0;
        RestauraPadraoGrid();
        Contador = contador;
        sPvListaAbasCriadas.append(item);
    } catch (const rtl::Exception& e) {
        ShowError(QStringLiteral("Erro ao restaurar a configuração padrão da grade!"),
                  QStringLiteral("¡Error al restaurar la configuración patrón de la grada!"), e.Message);
    }
}

// Only a view that RestauraConfiguracaoPadrao already handled has a snapshot. The text between its
// markers goes back into the view, then the colours reset. For example, with "<INICIO-tv>" (11
// characters) found at 0, the layout is mid(11, f - 11).
void TcxDBGridZubo::LimpaConfiguracao() {
    try {
        TcxCustomGridView* view = ActiveView();
        if (!view || !sPvListaAbasCriadas.contains(QLatin1Char('<') + view->Name() + QLatin1Char('>'))) return;
        const QString inicio = QStringLiteral("<INICIO-") + view->Name() + QLatin1Char('>');
        const QString fim = QStringLiteral("<FIM-") + view->Name() + QLatin1Char('>');
        const qsizetype i = sPvConfiguracoes.indexOf(inicio);
        const qsizetype f = i < 0 ? -1 : sPvConfiguracoes.indexOf(fim, i);
        if (f < 0) return;
        RestoreDesignLayout(view, sPvConfiguracoes.mid(i + inicio.size(), f - i - inicio.size()));
        SetarVariaveisPadrao();
    } catch (const rtl::Exception& e) {
        ShowError(QStringLiteral("Erro ao limpar as configurações da grade!"),
                  QStringLiteral("¡Error al limpiar las configuraciones de la grada!"), e.Message);
    }
}
