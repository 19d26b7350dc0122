/*
 * Builds and sends the envEvento batch for each supported event type through the module, then
 * archives the document the module reports as sent under "work". The helpers here choose the
 * description, the time-zone suffix, the receiving organ and the padded CPF/CNPJ for
 * MontaXmlEvento. The batch is built inside the module-call lambda, and the archive copy is
 * written after Processa, once LeRetorno has set XmlEnvio.
 */
#include "nfe/bridge/nfe_evento.h"

#include <QDir>
#include <QDomDocument>
#include <QRandomGenerator>

#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_con_module.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace nfe {

using namespace montagem;

namespace {

// Type codes that change how detEvento, the Id sequence and nSeqEvento are built.
const char* const kCartaCorrecao = "110110";
const char* const kCancelamento = "110111";
const char* const kEpec = "110140";
const char* const kVersao = "@Versao@";

// Fixed xCondUso text, sent with each correction letter.
const QString kCondicaoUso = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e "
    "pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");

// The address of the national environment's services, as it stands in an event URL.
const QString kPortalNacional = QStringLiteral("nfe.fazenda.gov.br/");

} // namespace

QString DescricaoEvento(const QString& tipoEvento) {
    // Searched linearly; the text is read as UTF-8, so the accented description of 210240 keeps
    // its characters.
    static const std::pair<const char*, const char*> descricoes[] = {
        {"110110", "Carta de Correcao"},
        {"110111", "Cancelamento"},
        {"110140", "EPEC"},
        {"210200", "Confirmacao da Operacao"},
        {"210210", "Ciencia da Operacao"},
        {"210220", "Desconhecimento da Operacao"},
        {"210240", "Operação não Realizada"},
    };
    for (const auto& [tipo, descricao] : descricoes)
        if (tipoEvento == QLatin1String(tipo)) return QString::fromUtf8(descricao);
    return {};
}

QString SufixoFusoHorario(int fusoLocal) {
    // Only a positive fusoLocal is used as given; zero or a negative value asks the machine.
    const int fuso = fusoLocal > 0 ? fusoLocal : LeFusoHorario();
    // Values of 60 and up are minutes: 180 gives "-03:00". Values 1 to 4 are hours: 3 also gives
    // "-03:00". Values 5 to 59 and negatives give no suffix.
    if (fuso >= 60) return QStringLiteral("-0") + QString::number(fuso / 60) + QStringLiteral(":00");
    if (fuso >= 1 && fuso <= 4) return QStringLiteral("-0") + QString::number(fuso) + QStringLiteral(":00");
    return {};
}

QString OrgaoRecepcaoEvento(const QString& tipoEvento, const QString& orgaoRecepcaoEve, const QString& chaveNfe,
                            int codigoUF, const QString& urlEvento) {
    if (!orgaoRecepcaoEve.isEmpty() && orgaoRecepcaoEve != QLatin1String("0")) return orgaoRecepcaoEve;
    // "0" is no organ code: it is taken as empty for every type.
    if (tipoEvento == QLatin1String(kCancelamento)) return codigoUF > 0 ? QString::number(codigoUF) : chaveNfe.left(2);
    // Outside cancellation, a national-environment URL or state 42 selects organ 91; otherwise
    // codigoUF 35 gives "35", and codigoUF 0 falls back to the key's first two digits.
    if (urlEvento.contains(kPortalNacional, Qt::CaseInsensitive) || codigoUF == 42) return QStringLiteral("91");
    return codigoUF > 0 ? QString::number(codigoUF) : chaveNfe.left(2);
}

QString CompletaCpfCnpj(const QString& cpfCnpj) {
    return CompletaTexto(cpfCnpj, cpfCnpj.size() < 12 ? 11 : 14, true, QLatin1Char('0'));
}

void TEvento::set_CpfCnpj(const QString& value) {
    FCpfCnpj = CompletaCpfCnpj(value);
}

// Builds detEvento first, then infEvento with its Id, then wraps them in evento and envEvento;
// every versao attribute and verEvento carry kVersao.
QString TEvento::MontaXmlEvento() const {
    using escrita::Numero;
    const QString& tipo = FTipoEvento;
    const bool cancelamento = tipo == QLatin1String(kCancelamento);
    const bool epec = tipo == QLatin1String(kEpec);
    const QString sufixo = SufixoFusoHorario(FFusoLocal);
    // Cancellation and EPEC always go as sequence 1; other types use Sequencia, e.g. 3 gives "03"
    // in the Id and "3" in nSeqEvento.
    const QString sequencia = cancelamento || epec ? QStringLiteral("01") : Numero(FSequencia, "00");
    const QString nSeqEvento = cancelamento || epec ? QStringLiteral("1") : QString::number(FSequencia);

    QString det = Tag("descEvento", DescricaoEvento(tipo));
    if (tipo == QLatin1String(kCartaCorrecao)) {
        // CR LF pairs that remain after RemoveCaracteresEspeciais become single spaces, so
        // xCorrecao stays on one line.
        det += Tag("xCorrecao", RemoveCaracteresEspeciais(FMotivoOUCorrecao).replace(QStringLiteral("\r\n"), " "));
        det += Tag("xCondUso", kCondicaoUso);
    } else if (cancelamento) {
        det += Tag("nProt", FProtocolo) + Tag("xJust", RemoveCaracteresEspeciais(FMotivoOUCorrecao));
    } else if (epec) {
        // A padded CpfCnpj of 11 characters is sent as CPF and one of 14 as CNPJ; the recipient's
        // IE is written only when it is set.
        QString dest = Tag("UF", FUF) + Tag(FCpfCnpj.size() <= 11 ? "CPF" : "CNPJ", FCpfCnpj);
        if (!FIECliente.isEmpty()) dest += Tag("IE", FIECliente);
        dest += Tag("vNF", Dinheiro(FvNF)) + Tag("vICMS", Dinheiro(FvICMS)) + Tag("vST", Dinheiro(FvST));
        // The authoring organ comes from the key's first two digits, with author type 1 and
        // verAplic fixed; dhEmi gets the same suffix as dhEvento.
        det += Tag("cOrgaoAutor", FChaveNfe.left(2)) + Tag("tpAutor", "1") + Tag("verAplic", "2.11") +
               Tag("dhEmi", escrita::DataHora(FDhEmissao) + sufixo) + Tag("tpNF", QString::number(FTipoNota)) +
               Tag("IE", FIEEmitente) + Grupo("dest", dest);
    } else if (tipo == QLatin1String("210240")) {
        // Only 210240 carries a justification; the other manifestation types send descEvento
        // alone.
        det += Tag("xJust", RemoveCaracteresEspeciais(FMotivoOUCorrecao));
    }

    const QString infEvento =
        Tag("cOrgao", epec ? QStringLiteral("91")
                           : OrgaoRecepcaoEvento(tipo, FOrgaoRecepcaoEve, FChaveNfe, CodigoUF(), FUrlEvento)) +
        Tag("tpAmb", QString::number(Ambiente())) + Tag("CNPJ", Cnpj()) + Tag("chNFe", FChaveNfe) +
        Tag("dhEvento", escrita::DataHora(FDtHrRequisicao) + sufixo) + Tag("tpEvento", tipo) +
        Tag("nSeqEvento", nSeqEvento) + Tag("verEvento", kVersao) + Grupo("detEvento", {{"versao", kVersao}}, det);
    // The Id is "ID" + type + key + two-digit sequence, e.g. "ID110111", then the key, then "01"
    // for a cancellation.
    const QString evento = Grupo("infEvento", {{"Id", QStringLiteral("ID") + tipo + FChaveNfe + sequencia}}, infEvento);
    // The lot number is zero-padded to 15 digits.
    return Grupo("envEvento", {{"xmlns", kNamespaceNfe}, {"versao", kVersao}},
                 Tag("idLote", Numero(FLote, "000000000000000")) + Grupo("evento", {{"versao", kVersao}}, evento));
}

bool TEvento::Executa() {
    Processa(
        [this] {
            // Built inside the call lambda, so an rtl::Exception raised while building becomes the
            // failure document, just like a module error.
            FXmlEnvioEvento = MontaXmlEvento();
            return nfecon::EventoNfe(Versao(), TipoServico(), UrlWebService(), Ambiente(), CodigoUF(), FUrlEvento,
                                     SerialCertificado(), PathCertificado(), PasswordCertificado(), FXmlEnvioEvento);
        },
        [this] {
            FProtocoloEvento = Elemento(QStringLiteral("NfeProtocolo"));
            FDtHrRecebimento = ElementoDataHora(QStringLiteral("NfeDtHrProcessamento"));
        });
    // Runs after Processa, so XmlEnvio already holds what LeRetorno read from NfeEnv; its own
    // errors are swallowed and do not change the result.
    GuardaCopiaEnviada();
    return StatusSemFalha();
}

void TEvento::GuardaCopiaEnviada() const {
    // An archive copy only: an empty or malformed document, or a folder or file that cannot be written, is
    // skipped without a word. A name already taken (two events within a second) moves to the next number.
    try {
        QDomDocument documento;
        // Parsing only checks that the text is well-formed XML; the bytes saved are XmlEnvio as
        // UTF-8, not the parsed document.
        if (!documento.setContent(XmlEnvio())) return;
        QDir pasta(nfecon::PastaPrograma());
        // mkpath creates "work" when needed, and cd moves pasta into it so that filePath below
        // resolves there.
        if (!pasta.mkpath(QStringLiteral("work")) || !pasta.cd(QStringLiteral("work"))) return;
        const QString instante = rtl::FormatDateTime(QStringLiteral("yyyymmddhhnnss"), rtl::Now());
        const QByteArray conteudo = XmlEnvio().toUtf8();
        // Starts at a random number and walks forward, wrapping at 700, e.g. 698, 699, 000, 001,
        // so each attempt tries a different name.
        int numero = static_cast<int>(QRandomGenerator::global()->bounded(700));
        for (int tentativa = 0; tentativa < 700; ++tentativa, numero = (numero + 1) % 700) {
            try {
                // An existing name raises EFileExists, which moves on to the next number; once all
                // 700 names are taken, no copy is kept.
                os::WriteWholeFile(
                    pasta.filePath(instante + escrita::Numero(numero, "000") + QStringLiteral("-eve.xml")), conteudo,
                    os::ExistingFile::Keep);
                return;
            } catch (const os::EFileExists&) {
                continue;
            }
        }
    } catch (const std::exception&) {
    }
}

} // namespace nfe
