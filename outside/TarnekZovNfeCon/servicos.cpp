/*
 * Simulates the fiscal authority's web services over a JSON state table. Each service reads the
 * call's arguments and documents through Contexto, reads or changes the "notas", "recibos" and
 * counter entries of the table, and returns a Resposta whose NfeXml element is a return document
 * built by string concatenation. Notes are keyed by their 44-digit access key and carry a
 * "situacao" plus the protocol, receipt time and digest written by Autoriza. An asynchronous
 * submission stores a batch under its receipt number with a count of pending queries.
 * RetRecepcaoNfe and ConsultaNfe both count that down, and once it reaches zero they authorise the
 * note only once, guarded by the batch's "processado" flag.
 */
#include "servicos.h"

#include <QCollator>
#include <QDir>
#include <QRegularExpression>
#include <QStringEncoder>

#include "assinador.h"
#include "platform/rtl/exceptions.h"

namespace simulador {

namespace {

// Becomes the default xmlns of every root element built by Raiz.
const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Echoed as verAplic in every Cabecalho and in each protNFe.
const QString kVerAplic = QStringLiteral("SIMULADOR-1.0");

// JSON object keys and string values are std::string, so keys and stored texts pass through this
// conversion.
std::string S(const QString& texto) {
    return texto.toStdString();
}

// Integers are checked before other numbers so 64-bit values keep full precision. Booleans become
// "S"/"N". Null, arrays and objects give an empty string.
QString Texto(const json& valor) {
    if (valor.is_string()) return QString::fromStdString(valor.get<std::string>());
    if (valor.is_number_integer()) return QString::number(valor.get<qint64>());
    if (valor.is_number()) return QString::number(valor.get<double>());
    if (valor.is_boolean()) return valor.get<bool>() ? QStringLiteral("S") : QStringLiteral("N");
    return {};
}

// Replaces a missing or wrongly typed "notas" with an empty object so callers can index it by key
// without checking.
json& Notas(Pasta& pasta) {
    json& notas = pasta.Sefaz()["notas"];
    if (!notas.is_object()) notas = json::object();
    return notas;
}

// Unlike indexing, find never inserts, so looking up an unknown key leaves the table unchanged and
// yields null.
json* Nota(Pasta& pasta, const QString& chave) {
    json& notas = Notas(pasta);
    const auto it = notas.find(S(chave));
    return it == notas.end() ? nullptr : &*it;
}

// Empty both for an absent note and for a note that has no "situacao".
QString Situacao(const json* nota) {
    return nota ? Texto(nota->value("situacao", json(""))) : QString();
}

// cStat may be stored as a number or as text. "110" and 110 both give 110, while "abc" or a
// missing member gives padrao.
int Codigo(const json& nota, int padrao) {
    const QString texto = Texto(nota.value("cStat", json(padrao)));
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    return ok ? codigo : padrao;
}

// The content goes in unescaped, unlike Tag, so callers pass XML they already built. Attributes
// must start with a space.
QString Grupo(const QString& nome, const QString& atributos, const QString& conteudo) {
    return QLatin1Char('<') + nome + atributos + QLatin1Char('>') + conteudo + QStringLiteral("</") + nome +
           QLatin1Char('>');
}

QString Versao(const QString& versao) {
    return QStringLiteral(" versao=\"%1\"").arg(versao);
}

QString Raiz(const QString& nome, const QString& versao, const QString& conteudo) {
    return Grupo(nome, QStringLiteral(" xmlns=\"%1\"").arg(kNamespace) + Versao(versao), conteudo);
}

// Pads with zeros but never truncates: Digitos(7, 10) is "0000000007", and a number wider than
// largura is kept whole.
QString Digitos(qint64 numero, int largura) {
    return QStringLiteral("%1").arg(numero, largura, 10, QLatin1Char('0'));
}

// Protocol numbers: "1", the state code, the year and a counter (15 digits).
QString NovoProtocolo(Contexto& c) {
    // With CodigoUF "35" and a counter at 7, this gives "1", "35", the two-digit year and
    // "0000000007". A non-numeric CodigoUF becomes "00". Each call advances the "protocolo"
    // counter.
    return QStringLiteral("1") + Digitos(c.chamada.Arg(QStringLiteral("CodigoUF")).toInt(), 2) +
           c.agora.toString(QStringLiteral("yy")) + Digitos(c.pasta.Proximo("protocolo"), 10);
}

// The reason is passed in separately so a caller can answer with a text other than the code's own.
QString Cabecalho(Contexto& c, int cStat, const QString& xMotivo) {
    return Tag(QStringLiteral("tpAmb"), c.chamada.Arg(QStringLiteral("Ambiente"))) +
           Tag(QStringLiteral("verAplic"), kVerAplic) + Tag(QStringLiteral("cStat"), QString::number(cStat)) +
           Tag(QStringLiteral("xMotivo"), xMotivo);
}

// The protocol of an NF-e as the table holds it.
QString ProtNFe(const QString& chave, const json& nota, const QString& ambiente) {
    // Used only to turn the stored code, 100 when none is recorded, into its reason text.
    Resposta motivo;
    motivo.Autoridade(Codigo(nota, 100));
    QString inf = Tag(QStringLiteral("tpAmb"), ambiente) + Tag(QStringLiteral("verAplic"), kVerAplic) +
                  Tag(QStringLiteral("chNFe"), chave) +
                  Tag(QStringLiteral("dhRecbto"), Texto(nota.value("dhRecbto", json("")))) +
                  Tag(QStringLiteral("nProt"), Texto(nota.value("protocolo", json(""))));
    const QString digVal = Texto(nota.value("digVal", json("")));
    // digVal is only present once Autoriza found a DigestValue in the stored document.
    if (!digVal.isEmpty()) inf += Tag(QStringLiteral("digVal"), digVal);
    inf += Tag(QStringLiteral("cStat"), motivo.cStat) + Tag(QStringLiteral("xMotivo"), motivo.xMotivo);
    return Grupo(QStringLiteral("protNFe"), Versao(QStringLiteral("3.10")), Grupo(QStringLiteral("infProt"), {}, inf));
}

// The authorisation (or denial) of a key: protocol, time and digest recorded in the table.
void Autoriza(Contexto& c, const QString& chave, int codigo) {
    // Indexing creates the note if the key is new. Codes 100 and 150 mark it authorised; any other
    // code, such as 110 or 301, marks it denied.
    json& nota = Notas(c.pasta)[S(chave)];
    nota["situacao"] = codigo == 100 || codigo == 150 ? "autorizada" : "denegada";
    nota["cStat"] = codigo;
    // Every call draws a fresh protocol number, which is why the batch paths call this only while
    // "processado" is unset.
    nota["protocolo"] = S(NovoProtocolo(c));
    nota["dhRecbto"] = S(DataHoraUtc(c.agora));
    // Reads the file named in "documento" and takes the first DigestValue text. A missing file or
    // element leaves digVal unset.
    const QString documento = c.pasta.Le(Texto(nota.value("documento", json(""))));
    const QString digVal = Valor(documento, QStringLiteral("DigestValue"));
    if (!digVal.isEmpty()) nota["digVal"] = S(digVal);
}

// The results of an authorised NF-e that the protocol answers carry.
void AdicionaProtocolo(Resposta& r, const QString& chave, const json& nota) {
    // Sets the answer's cStat and reason from the note's code, defaulting to 100.
    r.Autoridade(Codigo(nota, 100));
    r.Adiciona(QStringLiteral("NfeProtocolo"), Texto(nota.value("protocolo", json(""))));
    r.Adiciona(QStringLiteral("NfeChave"), chave);
    r.Adiciona(QStringLiteral("NfeDtHrProcessamento"), Texto(nota.value("dhRecbto", json(""))));
}

// The NFC-e middleware's extras for an authorised key: DANFE (PDF), its address, and the nfeProc compressed.
void AdicionaNfce(Contexto& c, Resposta& r, const QString& chave, const json& nota) {
    // Only the NFC-e middleware, service type "MD", adds these extras.
    if (c.chamada.Arg(QStringLiteral("TipoServico")) != QLatin1String("MD")) return;
    const QString ambiente = c.chamada.Arg(QStringLiteral("Ambiente"));
    QString nfe = c.pasta.Le(Texto(nota.value("documento", json(""))));
    // The stored document's XML declaration is removed so it can sit inside nfeProc under the
    // single declaration added below.
    nfe.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
    const QString proc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                         Raiz(QStringLiteral("nfeProc"), QStringLiteral("3.10"), nfe + ProtNFe(chave, nota, ambiente));
    r.Adiciona(QStringLiteral("NfceDanfe"), QString::fromLatin1(PdfDanfe(chave).toBase64()));
    r.Adiciona(QStringLiteral("NfceUrl"),
               QStringLiteral("https://nfce.simulador.local/consulta?chNFe=%1&tpAmb=%2").arg(chave, ambiente));
    // The nfeProc is encoded as windows-1252 bytes, then gzip-compressed and base64-encoded by
    // CompactaBase64.
    r.Adiciona(QStringLiteral("NfceXmlComp"), CompactaBase64(QStringEncoder("windows-1252").encode(proc)));
}

// Takes the first Id="NFe" followed by exactly 44 digits. A document without one gives an empty
// key, which RecepcaoNfe rejects.
QString ChaveDoDocumento(const QString& xml) {
    static const QRegularExpression id(QStringLiteral("Id=\"NFe(\\d{44})\""));
    return id.match(xml).captured(1);
}

} // namespace

Resposta ConsultaStatus(Contexto& c) {
    const QString uf = c.chamada.Arg(QStringLiteral("CodigoUF"));
    const QString endereco = c.chamada.Arg(QStringLiteral("UrlConsultaServico"));
    // "status" maps a service address or a state code to the cStat to answer, for example {"35":
    // 108}.
    const json status = c.pasta.Sefaz().value("status", json::object());
    // A service's own address answers first (the contingency authority is asked with the normal state's code).
    const std::string chave =
        status.is_object() && !endereco.isEmpty() && status.contains(S(endereco)) ? S(endereco) : S(uf);
    Resposta r;
    // With no entry the service is in operation (107). A non-numeric entry becomes 0, which gives
    // cStat "0" and an empty reason.
    r.Autoridade(status.is_object() && status.contains(chave) ? Texto(status[chave]).toInt() : 107);
    const QString dh = DataHoraUtc(c.agora);
    r.Adiciona(QStringLiteral("NfeDtHrProcessamento"), dh);
    r.Adiciona(QStringLiteral("NfeXml"),
               Raiz(QStringLiteral("retConsStatServ"), c.chamada.Arg(QStringLiteral("Versao")),
                    Cabecalho(c, r.cStat.toInt(), r.xMotivo) + Tag(QStringLiteral("cUF"), uf) +
                        Tag(QStringLiteral("dhRecbto"), dh) + Tag(QStringLiteral("tMed"), QStringLiteral("1"))));
    return r;
}

Resposta ConsultaNfe(Contexto& c) {
    const QString chave = c.chamada.Arg(QStringLiteral("ChaveNfe"));
    const json* nota = Nota(c.pasta, chave);
    QString situacao = Situacao(nota);
    Resposta r;
    QString prot;
    // A key whose batch is in processing answers 105 while its receipt has queries pending (each consultation
    // counts one down), then the batch's result.
    const std::string recibo =
        situacao == QLatin1String("em processamento") ? S(Texto(nota->value("recibo", json("")))) : std::string();
    json& sefaz = c.pasta.Sefaz();
    if (!recibo.empty() && sefaz.contains("recibos") && sefaz["recibos"].is_object() &&
        sefaz["recibos"].contains(recibo)) {
        json& lote = sefaz["recibos"][recibo];
        // With pendentes 2, the first two queries answer 105 and leave 1 and then 0. The third
        // authorises the key with the batch's cStat.
        const qint64 pendentes = lote.value("pendentes", qint64(0));
        if (pendentes > 0) {
            lote["pendentes"] = pendentes - 1;
            r.Autoridade(105);
        } else if (!lote.value("processado", false)) {
            Autoriza(c, chave, Codigo(lote, 100));
            lote["processado"] = true;
        }
        // Read again because Autoriza may have changed the note's situation.
        nota = Nota(c.pasta, chave);
        situacao = Situacao(nota);
    }
    // Only the counting-down branch sets 105, so this tells apart a batch still pending.
    if (r.cStat == QLatin1String("105")) {
        r.Adiciona(QStringLiteral("NfeChave"), chave);
    } else if (situacao == QLatin1String("autorizada") || situacao == QLatin1String("denegada") ||
        situacao == QLatin1String("cancelada")) {
        AdicionaProtocolo(r, chave, *nota);
        prot = ProtNFe(chave, *nota, c.chamada.Arg(QStringLiteral("Ambiente")));
        // A cancelled note still returns its authorisation protocol, but the answer's code becomes
        // 101.
        if (situacao == QLatin1String("cancelada")) r.Autoridade(101);
        if (situacao == QLatin1String("autorizada")) AdicionaNfce(c, r, chave, *nota);
    } else {
        // Unknown keys and notes in any other state (em processamento without a batch, epec, dpec)
        // are reported as not in the database.
        r.Autoridade(217);
        r.Adiciona(QStringLiteral("NfeChave"), chave);
    }
    r.Adiciona(QStringLiteral("NfeXml"),
               Raiz(QStringLiteral("retConsSitNFe"), c.chamada.Arg(QStringLiteral("Versao")),
                    Cabecalho(c, r.cStat.toInt(), r.xMotivo) + Tag(QStringLiteral("cUF"), chave.left(2)) +
                        Tag(QStringLiteral("dhRecbto"), DataHoraUtc(c.agora)) + Tag(QStringLiteral("chNFe"), chave) +
                        prot));
    return r;
}

Resposta RecepcaoNfe(Contexto& c) {
    const QString versao = c.chamada.Arg(QStringLiteral("Versao"));
    const QString chave = ChaveDoDocumento(c.documento);
    Resposta r;
    r.Adiciona(QStringLiteral("NfeEnv"), c.documento);
    const QString esquemas = Texto(c.pasta.Configuracao("esquemas", ""));
    // A document without a key fails before the schema check. The schema check runs only when
    // "esquemas" names a folder in the configuration.
    QString erros = chave.isEmpty() ? QStringLiteral("Documento sem infNFe com Id de 44 dígitos") : QString();
    if (erros.isEmpty() && !esquemas.isEmpty())
        erros = ValidaEsquema(c.documento, QDir(esquemas).filePath(QStringLiteral("nfe_v3.10.xsd")));
    if (!erros.isEmpty()) {
        r.Autoridade(225);
        r.Adiciona(QStringLiteral("NfeChave"), chave);
        r.Adiciona(QStringLiteral("NfeDetalhe"), erros);
        return r;
    }
    json* existente = Nota(c.pasta, chave);
    const QString situacao = Situacao(existente);
    // Only an authorised or cancelled key counts as a duplicate, so a denied key can be sent
    // again.
    if (situacao == QLatin1String("autorizada") || situacao == QLatin1String("cancelada")) {
        r.Autoridade(204);
        r.Adiciona(QStringLiteral("NfeChave"), chave);
        return r;
    }
    // A key preset as denied is denied with its code; any other is authorised.
    const int desfecho = situacao == QLatin1String("denegada") ? Codigo(*existente, 110) : 100;
    json& nota = Notas(c.pasta)[S(chave)];
    // Records the file the sent document was kept in, so Autoriza can later read its DigestValue.
    nota["documento"] = S(c.arquivo);
    // Sincronia "1" processes the batch immediately and answers 104 with the protocol. Any other
    // value queues it under a receipt.
    if (c.chamada.Arg(QStringLiteral("Sincronia")) == QLatin1String("1")) {
        Autoriza(c, chave, desfecho);
        AdicionaProtocolo(r, chave, nota);
        if (desfecho == 100) AdicionaNfce(c, r, chave, nota);
        r.Adiciona(QStringLiteral("NfeXml"), Raiz(QStringLiteral("retEnviNFe"), versao,
                                                  Cabecalho(c, 104, QStringLiteral("Lote processado")) +
                                                      Tag(QStringLiteral("cUF"), chave.left(2)) +
                                                      Tag(QStringLiteral("dhRecbto"), DataHoraUtc(c.agora)) +
                                                      ProtNFe(chave, nota, c.chamada.Arg(QStringLiteral("Ambiente")))));
        return r;
    }
    // The receipt is 15 digits: state code 35 with counter 4 gives "35" followed by
    // "0000000000004".
    const QString recibo =
        Digitos(c.chamada.Arg(QStringLiteral("CodigoUF")).toInt(), 2) + Digitos(c.pasta.Proximo("recibo"), 13);
    // A note preset as denied keeps its situation. Only a new key is marked as in processing.
    if (situacao.isEmpty()) nota["situacao"] = "em processamento";
    nota["recibo"] = S(recibo);
    // Pending queries come from "consultasEmProcessamento", defaulting to 0, so by default the
    // first query already processes the batch.
    c.pasta.Sefaz()["recibos"][S(recibo)] = {
        {"chave", S(chave)}, {"pendentes", c.pasta.Configuracao("consultasEmProcessamento", 0)}, {"cStat", desfecho}};
    r.Autoridade(103);
    r.Adiciona(QStringLiteral("NfeChave"), chave);
    r.Adiciona(QStringLiteral("NfeRecibo"), recibo);
    r.Adiciona(QStringLiteral("NfeDtHrProcessamento"), DataHoraUtc(c.agora));
    r.Adiciona(QStringLiteral("NfeXml"),
               Raiz(QStringLiteral("retEnviNFe"), versao,
                    Cabecalho(c, 103, r.xMotivo) + Tag(QStringLiteral("cUF"), chave.left(2)) +
                        Tag(QStringLiteral("dhRecbto"), DataHoraUtc(c.agora)) +
                        Grupo(QStringLiteral("infRec"), {},
                              Tag(QStringLiteral("nRec"), recibo) + Tag(QStringLiteral("tMed"), QStringLiteral("1")))));
    return r;
}

Resposta RetRecepcaoNfe(Contexto& c) {
    const QString recibo = c.chamada.Arg(QStringLiteral("NroRecibo"));
    json& recibos = c.pasta.Sefaz()["recibos"];
    Resposta r;
    // A receipt never issued, or a table without "recibos", answers 106.
    if (!recibos.is_object() || !recibos.contains(S(recibo))) {
        r.Autoridade(106);
        return r;
    }
    json& lote = recibos[S(recibo)];
    const qint64 pendentes = lote.value("pendentes", qint64(0));
    QString prot;
    if (pendentes > 0) {
        lote["pendentes"] = pendentes - 1;
        r.Autoridade(105);
    } else {
        const QString chave = Texto(lote.value("chave", json("")));
        // The flag keeps repeated queries from drawing new protocol numbers for an already
        // processed batch.
        if (!lote.value("processado", false)) {
            Autoriza(c, chave, Codigo(lote, 100));
            lote["processado"] = true;
        }
        // Indexing creates an empty note if the batch's key has none.
        const json& nota = Notas(c.pasta)[S(chave)];
        AdicionaProtocolo(r, chave, nota);
        prot = ProtNFe(chave, nota, c.chamada.Arg(QStringLiteral("Ambiente")));
    }
    r.Adiciona(
        QStringLiteral("NfeXml"),
        Raiz(QStringLiteral("retConsReciNFe"), c.chamada.Arg(QStringLiteral("Versao")),
             Cabecalho(c, prot.isEmpty() ? 105 : 104, prot.isEmpty() ? r.xMotivo : QStringLiteral("Lote processado")) +
                 Tag(QStringLiteral("nRec"), recibo) + prot));
    return r;
}

Resposta EventoNfe(Contexto& c) {
    const QString tipo = Valor(c.documento, QStringLiteral("tpEvento"));
    const QString chave = Valor(c.documento, QStringLiteral("chNFe"));
    json* nota = Nota(c.pasta, chave);
    const QString situacao = Situacao(nota);
    // Event types other than those tested below are registered and linked (135) whatever the state
    // of the note.
    int codigo = 135;
    if (tipo == QLatin1String("110111") || tipo == QLatin1String("110110"))
        codigo = situacao == QLatin1String("autorizada") ? 135 : situacao == QLatin1String("cancelada") ? 218 : 217;
    else if (tipo == QLatin1String("110140"))
        codigo = 136;
    Resposta r;
    r.Autoridade(codigo);
    const QString dh = DataHoraUtc(c.agora);
    QString nProt;
    // Only registered events draw a protocol number and change the table.
    if (codigo == 135 || codigo == 136) {
        nProt = NovoProtocolo(c);
        r.Adiciona(QStringLiteral("NfeProtocolo"), nProt);
        if (tipo == QLatin1String("110111")) {
            (*nota)["situacao"] = "cancelada";
            (*nota)["protocoloCancelamento"] = S(nProt);
        } else if (tipo == QLatin1String("110140") && !nota) {
            // Type 110140 records an "epec" note only for an unknown key. An existing note is left
            // as it is.
            Notas(c.pasta)[S(chave)] = {{"situacao", "epec"}, {"protocoloEpec", S(nProt)}};
        }
    }
    r.Adiciona(QStringLiteral("NfeDtHrProcessamento"), dh);
    r.Adiciona(QStringLiteral("NfeEnv"), c.documento);
    const QString retorno =
        Cabecalho(c, codigo, r.xMotivo) + Tag(QStringLiteral("chNFe"), chave) + Tag(QStringLiteral("tpEvento"), tipo) +
        Tag(QStringLiteral("xEvento"), Valor(c.documento, QStringLiteral("descEvento"))) +
        Tag(QStringLiteral("nSeqEvento"), Valor(c.documento, QStringLiteral("nSeqEvento"))) +
        Tag(QStringLiteral("dhRegEvento"), dh) + (nProt.isEmpty() ? QString() : Tag(QStringLiteral("nProt"), nProt));
    // The batch-level code is always 128, while the event's own code goes in infEvento.
    r.Adiciona(QStringLiteral("NfeXml"),
               Raiz(QStringLiteral("retEnvEvento"), QStringLiteral("1.00"),
                    Tag(QStringLiteral("idLote"), Valor(c.documento, QStringLiteral("idLote"))) +
                        Cabecalho(c, 128, QStringLiteral("Lote de Evento Processado")) +
                        Grupo(QStringLiteral("retEvento"), Versao(QStringLiteral("1.00")),
                              Grupo(QStringLiteral("infEvento"), {}, retorno))));
    return r;
}

Resposta InutilizaNfe(Contexto& c) {
    Resposta r;
    // Every request is approved with 102, and nothing is recorded in the table.
    r.Autoridade(102);
    const QString nProt = NovoProtocolo(c);
    const QString dh = DataHoraUtc(c.agora);
    r.Adiciona(QStringLiteral("NfeProtocolo"), nProt);
    r.Adiciona(QStringLiteral("NfeDtHrProcessamento"), dh);
    r.Adiciona(QStringLiteral("NfeEnv"), c.documento);
    QString inf = Cabecalho(c, 102, r.xMotivo);
    // Each field is the first element of that name in the request. A missing field gives an empty
    // tag.
    for (const char* campo : {"cUF", "ano", "CNPJ", "mod", "serie", "nNFIni", "nNFFin"})
        inf += Tag(QLatin1String(campo), Valor(c.documento, QLatin1String(campo)));
    inf += Tag(QStringLiteral("dhRecbto"), dh) + Tag(QStringLiteral("nProt"), nProt);
    r.Adiciona(QStringLiteral("NfeXml"), Raiz(QStringLiteral("retInutNFe"), c.chamada.Arg(QStringLiteral("Versao")),
                                              Grupo(QStringLiteral("infInut"), {}, inf)));
    return r;
}

Resposta RecepcaoDpec(Contexto& c) {
    const QString chave = Valor(c.documento, QStringLiteral("chNFe"));
    Resposta r;
    r.Autoridade(124);
    // The registration number is "9", the two-digit state code and 12 counter digits. It shares
    // the "protocolo" counter with NovoProtocolo, so both sequences advance together.
    const QString registro = QStringLiteral("9") + Digitos(c.chamada.Arg(QStringLiteral("CodigoUF")).toInt(), 2) +
                             Digitos(c.pasta.Proximo("protocolo"), 12);
    const QString dh = DataHoraUtc(c.agora);
    // A "dpec" note is recorded only for an unknown key.
    if (!Nota(c.pasta, chave)) Notas(c.pasta)[S(chave)] = {{"situacao", "dpec"}, {"nRegDPEC", S(registro)}};
    r.Adiciona(QStringLiteral("NfeEnv"), c.documento);
    r.Adiciona(QStringLiteral("NfeXml"),
               Raiz(QStringLiteral("retDPEC"), QStringLiteral("1.01"),
                    Grupo(QStringLiteral("infDPECReg"), {},
                          Cabecalho(c, 124, r.xMotivo) + Tag(QStringLiteral("dhRegDPEC"), dh) +
                              Tag(QStringLiteral("nRegDPEC"), registro) + Tag(QStringLiteral("chNFe"), chave))));
    return r;
}

// Answers with the document as received and sets no authority code, only the module-level reason.
Resposta AssinaNfe(Contexto& c) {
    Resposta r;
    r.motivo = QStringLiteral("Documento assinado");
    r.Adiciona(QStringLiteral("NfeXml"), c.documento);
    return r;
}

// Serves the files NNN.xml and NNN.b64 from the "distribuicao" folder as documents, with NSU NNN,
// above the requested ultNSU. Each call returns at most "loteDistribuicao" documents, default 50.
Resposta DistribuicaoNFe(Contexto& c) {
    const qint64 ultimo = c.chamada.Arg(QStringLiteral("ultNSU")).toLongLong();
    QDir pasta(c.pasta.Arquivo(QStringLiteral("distribuicao")));
    std::vector<std::pair<qint64, QString>> documentos;
    static const QRegularExpression nome(QStringLiteral("^(\\d{1,15})\\.(xml|b64)$"));
    for (const QString& arquivo : pasta.entryList(QDir::Files)) {
        const auto achado = nome.match(arquivo);
        if (achado.hasMatch()) documentos.emplace_back(achado.captured(1).toLongLong(), arquivo);
    }
    // Sorting the pairs orders by NSU and then by file name, so "12.b64" and "12.xml", or
    // "012.xml" and "12.xml", are all kept and sent in that order.
    std::sort(documentos.begin(), documentos.end());
    // Clamped to at least 1, so a zero or negative setting still lets the batch advance.
    const qint64 tamanhoLote = std::max<qint64>(1, c.pasta.Configuracao("loteDistribuicao", 50).get<qint64>());
    // maxNSU is the highest NSU on disk, or the request's own when that is higher, whether or not
    // this batch reaches it.
    const qint64 maior = documentos.empty() ? ultimo : std::max(ultimo, documentos.back().first);
    QString lote;
    qint64 ate = ultimo;
    int quantos = 0;
    for (const auto& [nsu, arquivo] : documentos) {
        // continue, not break, so the files past a full batch are skipped without leaving the
        // loop.
        if (nsu <= ultimo || quantos == tamanhoLote) continue;
        QFile entrada(pasta.filePath(arquivo));
        // An unreadable file is skipped without moving ultNSU past it.
        if (!entrada.open(QIODevice::ReadOnly)) continue;
        const QByteArray conteudo = entrada.readAll();
        if (arquivo.endsWith(QLatin1String(".b64"))) {
            // The entry's content as it stands (a damaged one, say), announced as a summary.
            lote += QStringLiteral("<docZip NSU=\"%1\" schema=\"resNFe_v1.00.xsd\">%2</docZip>")
                        .arg(Digitos(nsu, 15), Escapa(QString::fromUtf8(conteudo)));
            ate = nsu;
            ++quantos;
            continue;
        }
        // The name of the first element after the declaration, without any namespace prefix,
        // chooses the schema announced.
        const QString raiz =
            QRegularExpression(QStringLiteral("<(?:\\w+:)?(\\w+)[\\s>]"))
                .match(QString::fromUtf8(conteudo).remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>"))))
                .captured(1);
        const QString esquema = raiz == QLatin1String("nfeProc")         ? QStringLiteral("procNFe_v3.10.xsd")
                                : raiz == QLatin1String("procEventoNFe") ? QStringLiteral("procEventoNFe_v1.00.xsd")
                                : raiz == QLatin1String("resEvento")     ? QStringLiteral("resEvento_v1.00.xsd")
                                                                         : QStringLiteral("resNFe_v1.00.xsd");
        lote += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                    .arg(Digitos(nsu, 15), esquema, CompactaBase64(conteudo));
        ate = nsu;
        ++quantos;
    }
    Resposta r;
    // 138 when any document was sent; otherwise 137, and ultNSU stays at the requested value.
    r.Autoridade(quantos > 0 ? 138 : 137);
    r.Adiciona(QStringLiteral("NfeXml"),
               Raiz(QStringLiteral("retDistDFeInt"), QStringLiteral("1.00"),
                    Cabecalho(c, r.cStat.toInt(), r.xMotivo) + Tag(QStringLiteral("dhResp"), DataHoraUtc(c.agora)) +
                        Tag(QStringLiteral("ultNSU"), Digitos(ate, 15)) +
                        Tag(QStringLiteral("maxNSU"), Digitos(maior, 15)) +
                        (lote.isEmpty() ? QString() : Grupo(QStringLiteral("loteDistDFeInt"), {}, lote))));
    return r;
}

QString RespostaForcada(const json& entrada) {
    // "raise" is checked before "texto", so an entry with both throws.
    if (!entrada.is_object())
        throw rtl::Exception(QStringLiteral("Simulador: entrada de roteiro.json não é um objeto"));
    if (entrada.contains("raise")) throw rtl::Exception(Texto(entrada["raise"]));
    if (entrada.contains("texto")) return Texto(entrada["texto"]);
    Resposta r;
    r.status = Texto(entrada.value("NfeStatus", json("0000")));
    r.motivo = Texto(entrada.value("NfeMotivo", json("Processado")));
    // Autoridade fills in the code's reason, and the next line then keeps the code as written.
    // "0100" gives the reason of 100 with cStat "0100", while "abc" gives cStat "abc" and no
    // reason.
    if (entrada.contains("NfeCStat")) r.Autoridade(Texto(entrada["NfeCStat"]).toInt());
    if (entrada.contains("NfeCStat") && !Texto(entrada["NfeCStat"]).isEmpty()) r.cStat = Texto(entrada["NfeCStat"]);
    if (entrada.contains("NfeXMotivo")) r.xMotivo = Texto(entrada["NfeXMotivo"]);
    // Every other member becomes an answer element in the object's iteration order, with its
    // scalar value converted by Texto.
    for (const auto& [elemento, valor] : entrada.items()) {
        const QString nome = QString::fromStdString(elemento);
        if (nome != QLatin1String("NfeStatus") && nome != QLatin1String("NfeMotivo") &&
            nome != QLatin1String("NfeCStat") && nome != QLatin1String("NfeXMotivo"))
            r.Adiciona(nome, Texto(valor));
    }
    return r.Documento();
}

QByteArray PdfDanfe(const QString& chave) {
    // The key is written as Latin-1 into the single text stream, and the stream's /Length is its
    // byte count.
    const QByteArray conteudo = "BT /F1 9 Tf 12 280 Td (DANFE NFC-e) Tj 0 -14 Td (" + chave.toLatin1() + ") Tj ET";
    const QList<QByteArray> objetos = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 226 300] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
        ">>",
        "<< /Length " + QByteArray::number(conteudo.size()) + " >>\nstream\n" + conteudo + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> posicoes;
    for (int i = 0; i < objetos.size(); ++i) {
        // Each object's byte offset is recorded before it is written, for the cross-reference
        // table.
        posicoes.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the free head of the list, so /Size is the object count plus one, here 6.
    pdf += "xref\n0 " + QByteArray::number(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype p : posicoes)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace simulador
