// The client's part of the sales notice: after a send that authorised the invoice, asks the server for the
// notice of the invoice's vehicle and writes the file it hands back into the maker's output folder.
#include <QFile>
#include <QFileInfo>

#include "nfe/modules/dm_nota_fiscal_eletronica.h"
#include "nfe/modules/dm_nota_fiscal_eletronica_server.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace dal;

namespace {

// Writes the stream to the path without ever replacing a file there and without a half-written file under
// the final name: the blocks go to a temporary file in the same folder, renamed at the end.
void GravaArquivoExclusivo(const QString& caminho, QIODevice& origem) {
    const QString temporario = caminho + QStringLiteral(".tmp");
    QFile destino(temporario);
    if (!destino.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw rtl::Exception(QStringLiteral("Não foi possível criar o arquivo ") + temporario + QStringLiteral(": ") +
                               destino.errorString());
    char bloco[1024];
    origem.seek(0);
    for (qint64 lidos; (lidos = origem.read(bloco, sizeof bloco)) > 0;)
        if (destino.write(bloco, lidos) != lidos) {
            destino.remove();
            throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + temporario);
        }
    destino.close();
    if (!QFile::rename(temporario, caminho)) {
        QFile::remove(temporario);
        throw rtl::Exception(QStringLiteral("O arquivo ") + caminho + QStringLiteral(" já existe."));
    }
}

}  // namespace

void TdmNotaFiscalEletronica::ProcessaAvisoDeVenda(int PEmpresa, int PRevenda, int PNroNota, const QString& PSerie,
                                                   const QString& PTipoTransacao, const QString& PSituacao) {
    const QVariantMap nota = LinhaAux(
        QStringLiteral(
            "SELECT FMV.VEICULO, CAPA.CONTATO, CAPA.CONTADOR FROM FAT_MOVIMENTO_CAPA CAPA "
            "LEFT OUTER JOIN FAT_MOVIMENTO_VEICULO FMV ON FMV.EMPRESA = CAPA.EMPRESA AND FMV.REVENDA = CAPA.REVENDA "
            "AND FMV.NUMERO_NOTA_FISCAL = CAPA.NUMERO_NOTA_FISCAL AND FMV.SERIE_NOTA_FISCAL = CAPA.SERIE_NOTA_FISCAL "
            "AND FMV.TIPO_TRANSACAO = CAPA.TIPO_TRANSACAO AND FMV.CONTADOR = CAPA.CONTADOR "
            "WHERE CAPA.EMPRESA = :EMPRESA AND CAPA.REVENDA = :REVENDA AND CAPA.NUMERO_NOTA_FISCAL = :NUMERO "
            "AND CAPA.SERIE_NOTA_FISCAL = :SERIE AND CAPA.TIPO_TRANSACAO = :TIPO"),
        {{"EMPRESA", PEmpresa},
         {"REVENDA", PRevenda},
         {"NUMERO", PNroNota},
         {"SERIE", PSerie},
         {"TIPO", PTipoTransacao}});
    const QString veiculo = ValueToText(nota.value("VEICULO"));
    const QString contato = ValueToText(nota.value("CONTATO"));
    const QString contador = ValueToText(nota.value("CONTADOR"));
    if (veiculo.isEmpty() || (PSituacao != QLatin1String("A") && PSituacao != QLatin1String("C"))) return;

    QString caminho;
    std::unique_ptr<QBuffer> arquivo;
    dmNotaFiscalEletronicaServer->VerificaAvisoDeVenda(veiculo, rtl::IntToStr(PEmpresa), rtl::IntToStr(PRevenda),
                                                       rtl::IntToStr(PNroNota), contador, PSerie, PTipoTransacao,
                                                       contato, caminho, arquivo);
    if (!caminho.isEmpty() && arquivo) GravaArquivoExclusivo(caminho, *arquivo);
}
