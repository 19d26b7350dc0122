// Fiscal printer control of the server module: the check a cash box passes before it prints (the printer's
// control file against its register and the day's Z reduction), the rewriting of that file when the printer's
// own counters explain the difference, and the last Z reduction of a printer.
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/consulta_servidor.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// The fiscal programme's developer-data file of Annex X, named in the MD5 message.
const QString kArquivoAnexoX = QStringLiteral("DadosDesenvolvedorAnexoX.txt");

const char* const kCodificacao = "windows-1252";

int EmpresaSessao() { return Aplicacao ? Aplicacao->Empresa() : 0; }
int RevendaSessao() { return Aplicacao ? Aplicacao->Revenda() : 0; }

// The control file of the printer: "Imp_" + the serial's last four characters + ".txt", joined to the folder
// by one separator whether or not the folder ends with one.
QString ArquivoControle(const QString& pasta, const QString& serie) {
    QString p = pasta;
    if (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))) p.chop(1);
    return p + QLatin1Char('/') + QStringLiteral("Imp_") + serie.right(4) + QStringLiteral(".txt");
}

// The file's text in the system code page; a file that cannot be read raises naming it.
QString LeTexto(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo de controle da impressora fiscal %1: %2")
                                 .arg(arquivo, f.errorString()));
    return QStringDecoder(kCodificacao).decode(f.readAll());
}

// The lines of a text as a string list holds them (CR LF, LF or CR; no empty line after the last break).
QStringList Linhas(const QString& texto) {
    QStringList linhas;
    QString atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            linhas << atual;
            atual.clear();
            if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.isEmpty()) linhas << atual;
    return linhas;
}

// Writes the lines as the new file whole, then puts it in place of the old one: a failure keeps the old file.
void GravaLinhas(const QString& arquivo, const QStringList& linhas) {
    QStringEncoder codifica(kCodificacao);
    QByteArray bytes;
    for (const QString& l : linhas)
        bytes += codifica.encode(l + QStringLiteral("\r\n"));
    os::WriteWholeFile(arquivo, bytes);
}

// A stored line deciphered; a line that is not one of Cript's reads as empty (a missing key file still raises).
QString Decifra(const QString& linha) {
    try {
        return DeCript(linha);
    } catch (const rtl::EConvertError&) {
        return {};
    }
}

// The grand total as the check reads it: "0.00" under the session's settings, "," removed, zeros on the left
// to 18 characters (a longer text cut to 18).
QString TextoGrandeTotal(double gt) {
    return rtl::FormatFloat(QStringLiteral("0.00"), gt).remove(QLatin1Char(',')).rightJustified(18, QLatin1Char('0'), true);
}

struct TReducaoZ {
    rtl::TDateTime Data = 0; // 0 without a reduction
    QString ContadorReducaoZ = QStringLiteral("0"), ContadorCOO = QStringLiteral("0"),
            ContadorCRO = QStringLiteral("0"), VendaBruta = QStringLiteral("0");
};

TReducaoZ UltimaReducaoZ(TServerModule& modulo, const QString& impressora) {
    TReducaoZ r;
    const consulta::TValores chave{{"EMPRESA", EmpresaSessao()}, {"REVENDA", RevendaSessao()}, {"IMPRESSORA", impressora}};
    auto max = consulta::Abre(modulo,
                              QStringLiteral("select max(DTA_REDUCAO) DATA_REDZ  FROM FAT_IMP_FISCAL_REDUCAOZ  WHERE "
                                             "EMPRESA = :EMPRESA AND REVENDA = :REVENDA  AND IMPRESSORA = :IMPRESSORA"),
                              chave);
    if (max->Eof() || max->Fields()[0]->IsNull()) return r;
    r.Data = max->Fields()[0]->AsDateTime();
    if (r.Data <= 0) return r;
    // The row is found by the exact stored moment (a reduction's time of day included).
    auto ds = consulta::Abre(modulo,
                             QStringLiteral("select NUM_COO,  CREDUCOES_Z, NUM_CRO, VENDA_BRUTA  FROM "
                                            "FAT_IMP_FISCAL_REDUCAOZ  WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA "
                                            " AND IMPRESSORA = :IMPRESSORA AND DTA_REDUCAO = :DATA"),
                             {{"EMPRESA", EmpresaSessao()},
                              {"REVENDA", RevendaSessao()},
                              {"IMPRESSORA", impressora},
                              {"DATA", max->Fields()[0]->Value()}});
    if (!ds->Eof()) {
        r.ContadorReducaoZ = ds->FieldByName(QStringLiteral("CREDUCOES_Z"))->AsString();
        r.ContadorCOO = ds->FieldByName(QStringLiteral("NUM_COO"))->AsString();
        r.ContadorCRO = ds->FieldByName(QStringLiteral("NUM_CRO"))->AsString();
        r.VendaBruta = ds->FieldByName(QStringLiteral("VENDA_BRUTA"))->AsString();
    }
    return r;
}

const QString kCamposIncompletos =
    QStringLiteral("Verifique se os seguintes campos estão preenchidos no cadastro da sua impressora fiscal:\r<Número de "
                   "Série>, <Valor do grande total>, ou <Pasta do arq.criptografado  da impr.fiscal-com \"\\\" no "
                   "final.> \r do cadastro do seu caixa! ");
const QString kErro2417 = QStringLiteral(
    "[Erro 2417] Arquivo de controle com o nro. de série da impressora criptografado: [%1] \rnão foi encontrado no "
    "diretório onde está o seu Aplicativo!\rEntre em contato com o Suporte Técnico do Grupo Tarnek Zubo para obtê-lo,"
    "\re cole-o no diretório onde está o seu Aplicativo!\rÉ necessário ter esta informação para impressão do cupom.");
const QString kErro2526 = QStringLiteral(
    "[Erro 2526] Série criptografada, lida do arquivo [%1] Série = [%2] \r\nnão é igual à série da impressora fiscal "
    "que está sendo usada: [%3] \r\nConteúdo do arquivo [%4] não está de acordo \r\ncom as informações da impressora "
    "fiscal que está sendo utilizada agora! \rÉ necessário ter coerência entre as informações do arquivo [%5]e a sua "
    "impressora fiscal.");
const QString kErro2420 = QStringLiteral(
    "[Erro 2420] Valor da Grande Total (GT) criptografado, lido do arquivo [%1]  Valor = [%2] \rnão é igual ao valor da "
    "venda bruta da impressora fiscal que está sendo usada: [%3] \rConteúdo do arquivo [%4] não está de acordo \rcom "
    "as informações da impressora fiscal que está sendo utilizada agora! \rÉ necessário ter coerência entre as "
    "informações do arquivo [%5]  e a sua impressora fiscal.");
const QString kErro2625 = QStringLiteral(
    "[Erro 2625] Número do MD5 \r\n [%1], \r\n            lido do arquivo \r\n [%2]   \r\n            não é igual ao "
    "nro. do MD5 \r\n [%3] \r\n            gerado para o arquivo do Anexo X: \r\n [%4] \r\n            Conteúdo dos 2 "
    "arquivos não está conforme! ");
const QString kReducaoZEmitida = QStringLiteral(
    "Redução Z já foi emitida para o dia de hoje! Não será mais possível gerar novos DAV´s ou Pré-vendas!");

} // namespace

bool TdmFuncoesGeraisServer::ImpressoraFiscalOK(const QString& PCaixa, TDBXCallback* cbPfMensagem) {
    const int caixa = rtl::StrToInt(PCaixa);
    auto ds = consulta::Abre(
        *this,
        QStringLiteral("select FC.PASTA_ARQ_CRIPTOGRF_ECF, coalesce(FIF.VAL_GRANDE_TOTAL_ECF, 0) as "
                       "VAL_GRANDE_TOTAL_ECF, FIF.NUMERO_SERIE, FIF.CREDUCOES_Z, FIF.NUM_CRO, FIF.VENDA_BRUTA, "
                       "FIF.IMPRESSORA from FIN_CAIXA FC inner join FAT_IMPRESSORA_FISCAL FIF on FIF.EMPRESA = "
                       "FC.EMPRESA and FIF.REVENDA = FC.REVENDA and FIF.IMPRESSORA = FC.IMPRESSORA where FC.EMPRESA = "
                       ":EMPRESA and FC.REVENDA = :REVENDA and FC.CAIXA = :CAIXA"),
        {{"EMPRESA", EmpresaSessao()}, {"REVENDA", RevendaSessao()}, {"CAIXA", caixa}});
    if (ds->Eof()) return false;
    const QString pasta = ds->FieldByName(QStringLiteral("PASTA_ARQ_CRIPTOGRF_ECF"))->AsString();
    const QString serie = ds->FieldByName(QStringLiteral("NUMERO_SERIE"))->AsString();
    const double gt = ds->FieldByName(QStringLiteral("VAL_GRANDE_TOTAL_ECF"))->AsFloat();
    const int reducoesZ = ds->FieldByName(QStringLiteral("CREDUCOES_Z"))->AsInteger();
    const int cro = ds->FieldByName(QStringLiteral("NUM_CRO"))->AsInteger();
    const double vendaBruta = ds->FieldByName(QStringLiteral("VENDA_BRUTA"))->AsFloat();
    const QString impressora = ds->FieldByName(QStringLiteral("IMPRESSORA"))->AsString();
    ds.reset();

    auto avisa = [&](const QString& texto) {
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtWarning"), texto);
        return false;
    };
    if (pasta.isEmpty() || serie.isEmpty() || gt == 0) return avisa(kCamposIncompletos);

    const QString arquivo = ArquivoControle(pasta, serie);
    if (!QFile::exists(arquivo)) return avisa(kErro2417.arg(arquivo));
    // The file is read whole and closed here, before any rewriting.
    const QStringList linhas = Linhas(LeTexto(arquivo));
    const auto linha = [&](int i) { return i < linhas.size() ? linhas.at(i) : QString(); };
    const auto recompoe = [&](const QString& conteudo, const char* serieOuValor) {
        if (!PodeRecomporArquivoEcfSC(reducoesZ, cro, vendaBruta, conteudo, QLatin1String(serieOuValor), impressora))
            return false;
        AtualizaVendaBrutaEcf(pasta, serie, gt);
        return true;
    };

    const QString serieLida = Decifra(linha(0));
    if (serieLida != serie) {
        if (linha(0).isEmpty() && recompoe(linha(0), "S")) return true;
        return avisa(kErro2526.arg(arquivo, serieLida, serie, arquivo, arquivo));
    }

    const QString esperado = TextoGrandeTotal(gt);
    const QString valorLido = Decifra(linha(1));
    if (valorLido != esperado) {
        if (recompoe(valorLido, "V")) return true;
        return avisa(kErro2420.arg(arquivo, valorLido, esperado, arquivo, arquivo));
    }

    const TReducaoZ ultima = UltimaReducaoZ(*this, impressora);
    const rtl::TDateTime processamento = Aplicacao ? Aplicacao->DataProcessamento() : 0;
    // A reduction issued at any time of the processing day blocks that day.
    if (ultima.Data > 0 && std::floor(ultima.Data) == std::floor(processamento)) return avisa(kReducaoZEmitida);

    const QString md5Arquivo = linha(2).left(32);
    const QString md5Sessao = Aplicacao ? Aplicacao->sPbCodigoMD5().left(32) : QString();
    if (md5Arquivo != md5Sessao && Aplicacao && Aplicacao->UsaPAFECF()) {
        if (recompoe(linha(2), "V")) return true;
        return avisa(kErro2625.arg(md5Arquivo, arquivo, md5Sessao, kArquivoAnexoX));
    }
    return true;
}

void TdmFuncoesGeraisServer::AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF,
                                                   double PGrandeTotal) {
    const QString arquivo = ArquivoControle(PPastaArqCriptECF, PSerieECF);
    const QString texto = LeTexto(arquivo);
    QStringList linhas = Linhas(texto);
    if (texto.size() <= 1 || linhas.isEmpty() || linhas.first().isEmpty()) {
        if (linhas.isEmpty())
            linhas << Cript(PSerieECF);
        else
            linhas[0] = Cript(PSerieECF);
    }
    // Line 2 holds the grand total in the form the check reads.
    const QString valor = Cript(TextoGrandeTotal(PGrandeTotal));
    if (linhas.size() < 2)
        linhas << valor;
    else
        linhas[1] = valor;
    const QString md5 = Aplicacao ? Aplicacao->sPbCodigoMD5() : QString();
    if (linhas.size() == 2)
        linhas << md5;
    else
        linhas[2] = md5;
    GravaLinhas(arquivo, linhas);
}

void TdmFuncoesGeraisServer::RetornaDadosUltimaRedZBrisar(const QString& Pimpressora, QString& PDataReducao,
                                                          QString& PUltimaContadorReducaoZ,
                                                          QString& PUltimaContadorCOO, QString& PUltimaContadorCRO,
                                                          QString& PUltimaVendaBruta) {
    const TReducaoZ r = UltimaReducaoZ(*this, Pimpressora);
    PUltimaContadorReducaoZ = r.ContadorReducaoZ;
    PUltimaContadorCOO = r.ContadorCOO;
    PUltimaContadorCRO = r.ContadorCRO;
    PUltimaVendaBruta = r.VendaBruta;
    PDataReducao = rtl::DateTimeToStr(r.Data);
}

bool TdmFuncoesGeraisServer::PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                                      const QString& PConteudo, const QString& PSerieOuValor,
                                                      const QString& PImpressora) {
    const TReducaoZ ultima = UltimaReducaoZ(*this, PImpressora);
    // A restart since the last reduction may have changed the value.
    if (PContadorCRO > rtl::StrToIntDef(ultima.ContadorCRO, 0) && PSerieOuValor == QLatin1String("V")) return true;
    if (!PConteudo.isEmpty()) return false;
    double vendaUltima = 0, vendaAtual = 0;
    return rtl::IntToStr(PContadorReducaoZ) == ultima.ContadorReducaoZ &&
           rtl::IntToStr(PContadorCRO) == ultima.ContadorCRO && rtl::TryStrToFloat(ultima.VendaBruta, vendaUltima) &&
           rtl::TryStrToFloat(rtl::FloatToStr(PVendaBruta), vendaAtual) && vendaAtual == vendaUltima;
}
