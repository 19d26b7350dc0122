/*
 * Holds the simulator's shared infrastructure. Pasta owns the working folder and an in-memory copy
 * of sefaz.json (counters, configuration, notes), the roteiro.json queue of forced answers, the
 * journal and the stored sent documents. Resposta maps an authority code to its reason and
 * serialises the module's answer document. Free helpers format time stamps, escape XML, pull
 * element text out with a regex and gzip-plus-base64 bytes. The table is read once in the
 * constructor and written back only by Salva, so changes are kept in memory until then.
 * roteiro.json, by contrast, is reread and rewritten on each forced answer.
 */
#include "simulador.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <zlib.h>

#include "platform/os/append_file.h"
#include "platform/os/dynamic_library.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"

namespace simulador {

namespace {

// The authority's reasons for the codes the simulator answers.
const std::pair<int, const char*> kMotivos[] = {
    {100, "Autorizado o uso da NF-e"},
    {101, "Cancelamento de NF-e homologado"},
    {102, "Inutilizacao de numero homologado"},
    {103, "Lote recebido com sucesso"},
    {104, "Lote processado"},
    {105, "Lote em processamento"},
    {106, "Lote nao localizado"},
    {107, "Servico em Operacao"},
    {108, "Servico Paralisado Momentaneamente (curto prazo)"},
    {109, "Servico Paralisado sem Previsao"},
    {110, "Uso Denegado"},
    {124, "DPEC recebido pelo Sistema de Contingencia Eletronica"},
    {135, "Evento registrado e vinculado a NF-e"},
    {136, "Evento registrado, mas nao vinculado a NF-e"},
    {137, "Nenhum documento localizado para o destinatario"},
    {138, "Documento localizado para o destinatario"},
    {150, "Autorizado o uso da NF-e, autorizacao fora de prazo"},
    {204, "Rejeicao: Duplicidade de NF-e"},
    {217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"},
    {218, "Rejeicao: NF-e ja esta cancelada na base de dados da SEFAZ"},
    {225, "Rejeicao: Falha no Schema XML da NFe"},
    {301, "Uso Denegado: Irregularidade fiscal do emitente"},
    {302, "Uso Denegado: Irregularidade fiscal do destinatario"},
};

// These elements carry XML, base64 or URLs and are written as CDATA rather than escaped.
bool EmCdata(const QString& elemento) {
    static const QStringList cdata = {"NfeDetalhe", "NfeXml", "NfeEnv", "NfceDanfe", "NfceUrl", "NfceXmlComp"};
    return cdata.contains(elemento);
}

QString Cdata(const QString& valor) {
    QString texto = valor;
    // Any "]]>" is split across two CDATA sections: "a]]>b" becomes
    // "<![CDATA[a]]]]><![CDATA[>b]]>".
    texto.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + texto + QStringLiteral("]]>");
}

QString LinhaDoDiario(const QString& texto) {
    QString linha = texto;
    // Backslashes are doubled first so the escapes added afterwards are not doubled too. A tab
    // becomes the two characters "\t", keeping each call on one journal line.
    return linha.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

void GravaInteiro(const QString& arquivo, const QByteArray& conteudo) {
    try {
        os::WriteWholeFile(arquivo, conteudo);
    } catch (const rtl::Exception& e) {
        throw rtl::Exception(QStringLiteral("Simulador: ") + e.Message);
    }
}

json LeJson(const QString& arquivo) {
    QFile entrada(arquivo);
    // A missing file reads as an empty object. An unreadable file, a parse error or a non-object
    // top level throws.
    if (!entrada.exists()) return json::object();
    if (!entrada.open(QIODevice::ReadOnly)) throw rtl::Exception(QStringLiteral("Simulador: não leu %1").arg(arquivo));
    const QByteArray texto = entrada.readAll();
    try {
        json valor = json::parse(texto.constData(), texto.constData() + texto.size());
        if (!valor.is_object()) throw rtl::Exception(QStringLiteral("Simulador: %1 não é um objeto").arg(arquivo));
        return valor;
    } catch (const json::exception& e) {
        throw rtl::Exception(QStringLiteral("Simulador: %1 inválido: %2").arg(arquivo, QString::fromUtf8(e.what())));
    }
}

void GravaJson(const QString& arquivo, const json& valor) {
    // Indented by two, with a trailing newline.
    const std::string texto = valor.dump(2);
    GravaInteiro(arquivo, QByteArray::fromStdString(texto + "\n"));
}

} // namespace

QString Chamada::Arg(const QString& nome) const {
    // The first argument with that name wins. An absent name gives an empty string.
    for (const auto& [n, v] : argumentos)
        if (n == nome) return v;
    return {};
}

void Resposta::Autoridade(int codigo) {
    cStat = QString::number(codigo);
    // A code missing from kMotivos still sets cStat, but leaves xMotivo empty.
    xMotivo.clear();
    for (const auto& [c, texto] : kMotivos)
        if (c == codigo) xMotivo = QString::fromUtf8(texto);
}

QString Resposta::Documento() const {
    // NfeStatus and NfeMotivo are always written. NfeCStat and NfeXMotivo appear only when set,
    // and the elements follow in the order they were added.
    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TarnekDmNfeRet>");
    doc += Tag(QStringLiteral("NfeStatus"), status) + Tag(QStringLiteral("NfeMotivo"), motivo);
    if (!cStat.isEmpty()) doc += Tag(QStringLiteral("NfeCStat"), cStat);
    if (!xMotivo.isEmpty()) doc += Tag(QStringLiteral("NfeXMotivo"), xMotivo);
    for (const auto& [elemento, valor] : elementos)
        doc += EmCdata(elemento) ? QLatin1Char('<') + elemento + QLatin1Char('>') + Cdata(valor) +
                                       QStringLiteral("</") + elemento + QLatin1Char('>')
                                 : Tag(elemento, valor);
    return doc + QStringLiteral("</TarnekDmNfeRet>");
}

Pasta::Pasta() : dir_(os::PathBesideProgram("TARNEKZOVNFECON_DIR", QStringLiteral("TarnekZovNfeCon"))) {
    // Creates the folder if needed, then loads the table. With no sefaz.json the table starts
    // empty.
    QDir().mkpath(dir_);
    sefaz_ = LeJson(Arquivo(QStringLiteral("sefaz.json")));
}

QString Pasta::Arquivo(const QString& nome) const {
    return QDir(dir_).filePath(nome);
}

bool Pasta::Existe(const QString& nome) const {
    return QFile::exists(Arquivo(nome));
}

void Pasta::Salva() {
    GravaJson(Arquivo(QStringLiteral("sefaz.json")), sefaz_);
}

json Pasta::Configuracao(const char* nome, json padrao) const {
    const auto config = sefaz_.find("configuracao");
    // A missing "configuracao", a missing member or a null value all give padrao.
    if (config == sefaz_.end() || !config->is_object()) return padrao;
    const auto valor = config->find(nome);
    return valor == config->end() || valor->is_null() ? padrao : *valor;
}

qint64 Pasta::Proximo(const char* contador) {
    json& contadores = sefaz_["contadores"];
    if (!contadores.is_object()) contadores = json::object();
    // Counters start at 1: the first Proximo("recibo") returns 1. Their values last beyond the
    // process only if the table is saved.
    const qint64 valor = contadores.value(contador, qint64(0)) + 1;
    contadores[contador] = valor;
    return valor;
}

std::optional<json> Pasta::ForcaResposta(const QString& funcao) {
    const QString arquivo = Arquivo(QStringLiteral("roteiro.json"));
    json roteiro = LeJson(arquivo);
    const auto fila = roteiro.find(funcao.toStdString());
    if (fila == roteiro.end() || !fila->is_array() || fila->empty()) return std::nullopt;
    json primeira = fila->front();
    // The first queued entry is removed and the file rewritten before it is returned, so each
    // forced entry answers exactly one call. The file is rewritten only when an entry is taken.
    fila->erase(fila->begin());
    GravaJson(arquivo, roteiro);
    return primeira;
}

void Pasta::Registra(const Chamada& chamada, const QString& arquivoDocumento) {
    QString linha = chamada.funcao;
    for (const auto& [nome, valor] : chamada.argumentos)
        linha += QLatin1Char('\t') + nome + QLatin1Char('=') +
                 (nome == chamada.documento ? arquivoDocumento : LinhaDoDiario(valor));
    // Only a regular file takes the line: a link at the name is refused, never written through.
    const QString diario = Arquivo(QStringLiteral("journal.txt"));
    QString motivo;
    if (!os::AppendToFile(diario, (linha + QLatin1Char('\n')).toUtf8(), &motivo))
        throw rtl::Exception(QStringLiteral("Simulador: não gravou %1: %2").arg(diario, motivo));
}

QString Pasta::GuardaEnviado(const QString& documento) {
    // Files are named enviado_1.xml, enviado_2.xml and so on, numbered by the "enviado" counter in
    // the table.
    const QString nome = QStringLiteral("enviado_%1.xml").arg(Proximo("enviado"));
    GravaInteiro(Arquivo(nome), documento.toUtf8());
    return nome;
}

QString Pasta::Le(const QString& nome) const {
    QFile entrada(Arquivo(nome));
    // A missing or unreadable file reads as empty.
    return entrada.open(QIODevice::ReadOnly) ? QString::fromUtf8(entrada.readAll()) : QString();
}

QDateTime Agora(const Pasta& pasta) {
    // A non-empty ISO-8601 "dataHora" in the configuration fixes the simulator's clock. An
    // unparseable value falls back to the real clock.
    const json fixa = pasta.Configuracao("dataHora", "");
    if (fixa.is_string() && !fixa.get<std::string>().empty()) {
        const QDateTime instante = QDateTime::fromString(QString::fromStdString(fixa.get<std::string>()), Qt::ISODate);
        if (instante.isValid()) return instante;
    }
    return rtl::CurrentDateTime();
}

QString DataHoraUtc(const QDateTime& instante) {
    const int segundos = instante.offsetFromUtc();
    // An offset of -10800 seconds gives 180 minutes, written as "-03:00".
    const int minutos = std::abs(segundos) / 60;
    return instante.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (segundos < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutos / 60, 2, 10, QLatin1Char('0'))
               .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString Escapa(const QString& texto) {
    QString r = texto;
    // '&' is replaced first so the entities added after it are not escaped again.
    return r.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

QString Tag(const QString& nome, const QString& valor) {
    return QLatin1Char('<') + nome + QLatin1Char('>') + Escapa(valor) + QStringLiteral("</") + nome + QLatin1Char('>');
}

QString Valor(const QString& xml, const QString& nome) {
    // Matches the first element with that local name, with an optional namespace prefix and
    // attributes, and captures its text up to the next '<'. The name is inserted into the pattern
    // as is.
    const QRegularExpression expressao(QStringLiteral("<(?:\\w+:)?%1(?:\\s[^>]*)?>([^<]*)<").arg(nome));
    QString valor = expressao.match(xml).captured(1);
    return valor.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString CompactaBase64(const QByteArray& bytes) {
    z_stream fluxo{};
    // 16 + MAX_WBITS asks zlib for a gzip wrapper rather than raw zlib data.
    deflateInit2(&fluxo, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus a margin sizes the buffer so a single Z_FINISH call can write the whole
    // stream.
    QByteArray saida(static_cast<qsizetype>(deflateBound(&fluxo, static_cast<uLong>(bytes.size()))) + 32, '\0');
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    fluxo.avail_in = static_cast<uInt>(bytes.size());
    fluxo.next_out = reinterpret_cast<Bytef*>(saida.data());
    fluxo.avail_out = static_cast<uInt>(saida.size());
    deflate(&fluxo, Z_FINISH);
    saida.truncate(static_cast<qsizetype>(fluxo.total_out));
    deflateEnd(&fluxo);
    return QString::fromLatin1(saida.toBase64());
}

} // namespace simulador
