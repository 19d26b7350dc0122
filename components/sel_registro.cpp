/*
 * Shows a record-pick dialog over the rows of CommandText and hands back the keys chosen. Execute
 * takes the road from the process-wide defaults and checks the user's function permission. It then
 * loads the rows, remotely or over the SQL connection, into the form's client dataset, ticking the
 * keys already selected, and sorts them. With SoPesquisa it resolves the search without a dialog;
 * otherwise it shows the dialog and collects the keys. Keys travel as one text: SeparaChaves
 * splits Selecionados into a list whose compound keys join their field values with "<|>", and
 * JuntaChaves builds the text back.
 */
#include "components/sel_registro.h"

#include <QSet>
#include <memory>

#include "components/frm_find_registro.h"
#include "components/remote_road.h"
#include "connection/conexao_server_client.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/sql_translator.h"
#include "utilities/zubo_utils.h"

namespace {

// The joiner for the field values of a compound key; chaveAtual uses the same joiner, so the keys
// compare alike.
const QString kJuncao = QStringLiteral("<|>");

// A replacement that leaves the text alone for an empty pattern.
QString Troca(QString texto, const QString& de, const QString& para) {
    return de.isEmpty() ? texto : texto.replace(de, para);
}

} // namespace

// For example, "'A','B'" split on "," as string keys: the first piece "'A'" loses its first
// character and its quotes, giving "A"; the last piece "'B'" gives "B".
QStringList SeparaChaves(const QString& texto, const QString& separadorRegistros, bool chaveTipoString,
                         const QString& separadorCampos) {
    QStringList lista;
    QString resto = rtl::Trim(texto);
    if (resto.isEmpty()) return lista;
    qsizetype p;
    // An empty record separator leaves the whole text as one key.
    while (!separadorRegistros.isEmpty() && (p = resto.indexOf(separadorRegistros)) >= 0) {
        QString chave = resto.left(p);
        if (chaveTipoString) chave = chave.mid(1).remove(QLatin1Char('\''));
        lista << Troca(chave, separadorCampos, kJuncao);
        resto = resto.mid(p + separadorRegistros.size());
    }
    // The last piece has its quotes removed even when the keys are not strings.
    lista << Troca(resto, separadorCampos, kJuncao).remove(QLatin1Char('\''));
    return lista;
}

// For example, ["A","B"] with "," as string keys gives "A,B", then "A','B", then "'A','B'". A
// compound "1<|>2" with the field separator "-" gives "1-2".
QString JuntaChaves(const QStringList& chaves, const QString& separadorRegistros, bool chaveTipoString,
                    const QString& separadorCampos) {
    // An empty list gives an empty text, not "''".
    if (chaves.isEmpty()) return QString();
    QString texto = Troca(chaves.join(separadorRegistros), kJuncao, separadorCampos);
    if (chaveTipoString) {
        const QString aspa = QStringLiteral("'");
        texto = aspa + Troca(texto, separadorRegistros, aspa + separadorRegistros + aspa) + aspa;
    }
    return texto;
}

TSelRegistro::TSelRegistro(QObject* AOwner, const QString& name) : dal::TComponent(AOwner, name), columns_(this) {}

TSelRegistro::~TSelRegistro() = default;

void TSelRegistro::SetCampoChave(const QString& Value) {
    campoChave_ = RemoveAcentos(Value);
}
void TSelRegistro::SetCampoDescricao(const QString& Value) {
    campoDescricao_ = RemoveAcentos(Value);
}
void TSelRegistro::SetCamposOrdenacao(const QString& Value) {
    camposOrdenacao_ = RemoveAcentos(Value);
}

bool TSelRegistro::Permitido() {
    const QString sql = QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = ") +
                        QString::number(Usuario) + QStringLiteral(" and    FUNCAO =  ") +
                        QString::number(FuncaoPermissao);
    // On the remote road the user counts as permitted when the returned integer is not negative.
    if (IsRemoteRoad(Tecnologia)) {
        if (!proxy_) dal::DatabaseError(QStringLiteral("No remote-server proxy for the permission check"));
        return proxy_->ExecutaSQLInteger(sql) >= 0;
    }
    // On the local road the user is permitted when the query returns any row.
    dal::TSQLDataSet consulta;
    consulta.SetSQLConnection(Connection);
    consulta.SetCommandText(sql);
    consulta.Open();
    return !consulta.IsEmpty();
}

bool TSelRegistro::Execute() {
    // The way.
    if (!cnx::TecnologiaPadrao.isEmpty()) {
        Tecnologia = cnx::TecnologiaPadrao;
        RemoteServer = cnx::RemoteServerPadrao;
        BancoDados = cnx::BancoDadosPadrao;
        proxy_ = cnx::ConexaoServerClientPadrao;
    } else {
        Tecnologia = QStringLiteral("CLIENTSERVER");
        BancoDados.clear();
        RemoteServer = nullptr;
        proxy_ = nullptr;
    }
    const bool remoto = IsRemoteRoad(Tecnologia);

    // The check runs only when both the function and the user are set. The function is shown with
    // four digits, 12 as "0012", in Spanish for Idioma 2 and in Portuguese otherwise.
    if (FuncaoPermissao != 0 && Usuario != 0 && !Permitido()) {
        const QString funcao = rtl::FormatFloat(QStringLiteral("0000"), FuncaoPermissao);
        ExibeMensagem(Idioma == 2 ? QStringLiteral("Usuario no tiene permiso en la Función [") + funcao +
                                        QStringLiteral("]\nnecesaria para la modificación de este campo.")
                                  : QStringLiteral("Usuário não possui permissão na Função [") + funcao +
                                        QStringLiteral("]\nnecessária para alteração deste campo."),
                      ui::MsgType::Error, ui::mbOK);
        return false;
    }

    const TUsoFindRegistro form = CriaFindRegistro(Caption, MultiplaEscolha);
    form->resize(Largura, form->height());
    form->Tecnologia = Tecnologia;
    form->BancoDados = BancoDados;

    const QStringList camposChave = campoChave_.split(QLatin1Char(';'), Qt::SkipEmptyParts);

    form->sdsBuscaInativo->SetSQLConnection(Connection);
    if (remoto)
        form->cdsBuscaInativo->SetProvider(dal::RemoteProvider(RemoteServer, QStringLiteral("dspBuscaInativo")));
    // The rewritten text replaces CommandText, so a later Execute starts from it.
    CommandText = form->VerificaColunaInativo(CommandText);

    // Without a database name, the connection's driver name is used; SQL Server names get the text
    // translated.
    if (BancoDados.isEmpty() && Connection) BancoDados = Connection->DriverName;
    if (BancoDados == QLatin1String("MSSQL") || BancoDados == QLatin1String("DevartSQLServer"))
        CommandText = rtl::Trim(TraduzSQL(CommandText, QStringLiteral("SQLSERVER"), 0, false));

    // The source.
    std::unique_ptr<dal::TDataSet> origem;
    if (remoto) {
        auto cds = std::make_unique<dal::TClientDataSet>();
        cds->SetProvider(dal::RemoteProvider(RemoteServer, QStringLiteral("dspSelRegistro")));
        cds->CommandText = CommandText;
        origem = std::move(cds);
    } else {
        auto sds = std::make_unique<dal::TSQLDataSet>();
        sds->SetSQLConnection(Connection);
        sds->SetCommandText(CommandText);
        origem = std::move(sds);
    }
    origem->Open();

    form->MontaCampos(origem.get(), columns_);
    // The grid follows the rows again only when the form shows.
    dal::TClientDataSet* cds = form->cdsConsRegistro;
    // Controls stay off while the rows are copied and sorted.
    cds->DisableControls();

    // The keys chosen before are ticked (letter case ignored); one key field is read by its position.
    QSet<QString> marcadas;
    for (const QString& k : SeparaChaves(Selecionados, SeparadorRegistros, ChaveTipoString, SeparadorCampos))
        marcadas.insert(k.toCaseFolded());
    QList<dal::TField*> chaveMemoria;
    for (const QString& c : camposChave)
        chaveMemoria << cds->FieldByName(c);
    const auto chaveAtual = [&] {
        QStringList partes;
        for (const dal::TField* f : chaveMemoria)
            partes << f->AsString();
        return partes.join(kJuncao);
    };
    dal::TField* sel = MultiplaEscolha ? cds->FieldByName(QStringLiteral("Sel")) : nullptr;
    // A single key field is read from the source field at Indice; an Indice out of range gives an
    // empty key. A compound key is read by name from the form's dataset.
    dal::TField* indiceOrigem = Indice >= 0 && Indice < origem->FieldCount() ? origem->Fields()[Indice] : nullptr;
    form->CopiaRegistros(origem.get(), [&] {
        // Only multiple choice has a "Sel" column to tick. A tick still null is set false, so
        // every row has a definite tick.
        if (!sel) return;
        const QString chave =
            camposChave.size() < 2 ? (indiceOrigem ? indiceOrigem->AsString() : QString()) : chaveAtual();
        if (marcadas.contains(chave.toCaseFolded())) sel->SetAsBoolean(true);
        if (sel->IsNull()) sel->SetAsBoolean(false);
    });
    // The rows now live in the form's dataset, so the source can close.
    origem->Close();

    // The order.
    const QString primeiraOrdem = camposOrdenacao_.section(QLatin1Char(';'), 0, 0);
    // The sort fields are used only when the first of them exists in the dataset; otherwise the
    // rows are sorted by the key fields.
    if (!camposOrdenacao_.trimmed().isEmpty() && cds->FindField(primeiraOrdem))
        cds->SetIndexFieldNames(camposOrdenacao_);
    else
        cds->SetIndexFieldNames(campoChave_);
    cds->First();

    // Without key fields the key is the field at Indice.
    if (chaveMemoria.isEmpty() && Indice >= 0 && Indice + (sel ? 1 : 0) < cds->FieldCount())
        chaveMemoria << cds->Fields()[Indice + (sel ? 1 : 0)];
    dal::TField* descricao = campoDescricao_.isEmpty() ? nullptr : cds->FieldByName(campoDescricao_);

    // A single search returns without a dialog, and returns true even when no row matches; then
    // Selecionados and DescSelecionados become empty.
    if (SoPesquisa && !MultiplaEscolha && !cds->IsEmpty()) {
        dal::TField* primeira = chaveMemoria.value(0);
        const int linha = primeira ? LinhaComTexto(cds, primeira, Selecionados) : -1;
        if (linha >= 0) cds->GotoViewRow(linha);
        Selecionados = linha >= 0 ? primeira->AsString() : QString();
        DescSelecionados = linha >= 0 && descricao ? descricao->AsString() : QString();
        return true;
    }

    cds->EnableControls();
    // A cancelled dialog returns false and leaves Selecionados as it was.
    if (form->exec() != QDialog::Accepted) return false;
    QStringList chaves;
    if (MultiplaEscolha) {
        cds->DisableControls();
        for (cds->First(); !cds->Eof(); cds->Next())
            if (sel->AsBoolean()) chaves << chaveAtual();
        // For FuncaoPermissao 284, an empty tick list takes the key of every row.
        if (chaves.isEmpty() && FuncaoPermissao == 284)
            for (cds->First(); !cds->Eof(); cds->Next())
                chaves << chaveAtual();
        cds->EnableControls();
        DescSelecionados.clear();
    } else {
        if (!cds->IsEmpty()) chaves << chaveAtual();
        if (descricao) DescSelecionados = descricao->AsString();
    }
    // ListaSelecionados keeps the keys in "<|>" form, while Selecionados holds the joined text.
    Selecionados = JuntaChaves(chaves, SeparadorRegistros, ChaveTipoString, SeparadorCampos);
    ListaSelecionados = chaves;
    return true;
}
