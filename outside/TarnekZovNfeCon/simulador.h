#pragma once

// The simulator's frame: the call as received, its folder and files, and the answer document. The services
// themselves (simulador_servicos.cpp) are one function each, listed in a table by module function; a new
// behaviour is a new row or a new setting, read here.

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace simulador {

using json = nlohmann::ordered_json;

// One module call: the function and its arguments in declaration order, as text ("S"/"N" for a Boolean).
// The argument that carries a document is named in `documento`; the password is never written anywhere.
struct Chamada {
    QString funcao;
    std::vector<std::pair<QString, QString>> argumentos;
    QString documento; // name of the argument holding the document received, empty when none

    QString Arg(const QString& nome) const;
};

// The answer: NfeStatus and NfeMotivo, the authority's NfeCStat and NfeXMotivo when it was reached, then the
// other elements in the order added. Elements the module wraps in CDATA are wrapped here too.
struct Resposta {
    QString status = QStringLiteral("0000");
    QString motivo = QStringLiteral("Processado");
    QString cStat;
    QString xMotivo;
    std::vector<std::pair<QString, QString>> elementos;

    void Adiciona(const QString& elemento, const QString& valor) { elementos.emplace_back(elemento, valor); }
    // The authority's code, with its reason from the simulator's table.
    void Autoridade(int codigo);
    QString Documento() const;
};

// The simulator's folder (TARNEKZOVNFECON_DIR, else "TarnekZovNfeCon" beside the program) and its files:
//   sefaz.json      the state table, read before each call and written back after it;
//   roteiro.json    per function, a queue of forced answers consumed before the table decides;
//   journal.txt     one line per call;
//   enviado_<n>.xml every document received, as filled and signed;
//   distribuicao/   the documents the distribution service hands out, "<NSU>.xml" (or "<NSU>.b64" as it stands);
//   offline         when present, AcessoInternet answers "N".
class Pasta {
public:
    Pasta();
    QString Arquivo(const QString& nome) const;
    bool Existe(const QString& nome) const;

    // sefaz.json; a malformed file raises rtl::Exception naming it. Salva writes it back whole.
    json& Sefaz() { return sefaz_; }
    void Salva();
    // A setting of sefaz.json's "configuracao", or the default.
    json Configuracao(const char* nome, json padrao) const;

    // The next value of a counter of sefaz.json ("recibo", "protocolo", "enviado"), counted from 1.
    qint64 Proximo(const char* contador);

    // The head of the function's queue in roteiro.json, removed from the file; nothing when it is empty.
    std::optional<json> ForcaResposta(const QString& funcao);

    void Registra(const Chamada& chamada, const QString& arquivoDocumento);
    // Keeps a received document as enviado_<n>.xml; returns the file name.
    QString GuardaEnviado(const QString& documento);
    QString Le(const QString& nome) const;

private:
    QString dir_;
    json sefaz_;
};

// "Now" of the simulator: configuracao.dataHora of sefaz.json when set, else rtl::CurrentDateTime().
QDateTime Agora(const Pasta& pasta);
// A date-time as the authority writes it: "yyyy-MM-ddTHH:mm:ss" and the UTC offset ("-03:00").
QString DataHoraUtc(const QDateTime& instante);

// Text helpers of the documents the simulator writes.
QString Escapa(const QString& texto);
QString Tag(const QString& nome, const QString& valor);
// The text of the first element of that name (no namespace prefix) in a document, unescaped; empty if none.
QString Valor(const QString& xml, const QString& nome);
// gzip of the bytes, then base64.
QString CompactaBase64(const QByteArray& bytes);

} // namespace simulador
