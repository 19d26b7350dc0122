#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "components/campos_columns.h"
#include "platform/data/component.h"

namespace cnx {
class TdmConexaoServerClient;
}
namespace dal {
class TSQLConnection;
}

// A form's picker of one or several records: the rows of CommandText in the selection form, the keys in
// Selecionados ticked on entry, the chosen keys back in Selecionados (joined by SeparadorRegistros, the
// fields of a compound key by SeparadorCampos, quoted with ChaveTipoString), in ListaSelecionados (one key per
// line, compound keys joined by "<|>") and, for a single choice, the description in DescSelecionados.
// Selecionados keeps the last result between calls. The way comes from TecnologiaPadrao at every Execute:
// direct on Connection, or through the remote server ("DATASNAP").
class TSelRegistro : public dal::TComponent {
    Q_OBJECT
public:
    explicit TSelRegistro(QObject* AOwner = nullptr, const QString& name = QString());
    ~TSelRegistro() override;

    QPointer<dal::TSQLConnection> Connection;
    QString Caption = QStringLiteral("Selecione um Registro");
    bool MultiplaEscolha = true;
    bool ChaveTipoString = false;
    QString CommandText;
    QString SeparadorCampos = QStringLiteral(";");
    QString SeparadorRegistros = QStringLiteral(",");
    TCamposColumns& Columns() { return columns_; }
    void SetColumns(const TCamposColumns& Value) { columns_ = Value; }
    int Indice = 0; // position of the key field among the command's fields (one key field)
    // Names of the in-memory fields (the column titles without accents), stored through RemoveAcentos.
    QString CampoChave() const { return campoChave_; }
    void SetCampoChave(const QString& Value);
    QString CampoDescricao() const { return campoDescricao_; }
    void SetCampoDescricao(const QString& Value);
    QString CamposOrdenacao() const { return camposOrdenacao_; }
    void SetCamposOrdenacao(const QString& Value);
    bool SoPesquisa = false;
    int Largura = 411;
    int FuncaoPermissao = 0;
    int Usuario = 0;
    int Idioma = 1;
    QString Tecnologia;             // set by every Execute
    QString BancoDados;             // set by every Execute
    QPointer<QObject> RemoteServer; // set by every Execute

    QString Selecionados;
    QString DescSelecionados;
    QStringList ListaSelecionados;

    // True when a choice was made (or, search-only, the look-up ran); false on a refused permission or a
    // cancelled form. A failing query raises the data-access error.
    bool Execute();

private:
    bool Permitido();
    TCamposColumns columns_;
    QString campoChave_, campoDescricao_, camposOrdenacao_;
    cnx::TdmConexaoServerClient* proxy_ = nullptr;
};

// The keys of a Selecionados text: split at the record separator, each field separator turned into "<|>"
// and the single quotes taken away (with ChaveTipoString the first character of each key but the last is
// taken to be its opening quote).
QStringList SeparaChaves(const QString& texto, const QString& separadorRegistros, bool chaveTipoString,
                         const QString& separadorCampos);
// The keys as a Selecionados text: joined by the record separator, "<|>" turned into the field separator,
// with ChaveTipoString each key in single quotes. No keys: an empty text.
QString JuntaChaves(const QStringList& chaves, const QString& separadorRegistros, bool chaveTipoString,
                    const QString& separadorCampos);
