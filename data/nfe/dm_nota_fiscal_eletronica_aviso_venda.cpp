// The client's part of the sales notice: after a send that authorised the invoice, asks the server for the
// notice of the invoice's vehicle and writes the file it hands back into the maker's output folder.
#include <QFile>

#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/values.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/sysutils.h"

using namespace dal;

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

    // The server marks GMC_AVISO_VENDA inside this transaction, which commits only once the file is in the
    // maker's folder: a notice that could not be written leaves the row unmarked and the folder without it. The
    // file never replaces one there, and is written whole under a name of its own before it takes its name.
    TSQLConnection* conexao = dmNotaFiscalEletronicaServer->FSQLConnection;
    QString caminho;
    bool publicado = false;
    try {
        RunAllOrNothing(conexao, QStringLiteral("AVISO_VENDA_ARQUIVO"), [&] {
            std::unique_ptr<QBuffer> arquivo;
            dmNotaFiscalEletronicaServer->VerificaAvisoDeVenda(
                veiculo, rtl::IntToStr(PEmpresa), rtl::IntToStr(PRevenda), rtl::IntToStr(PNroNota), contador, PSerie,
                PTipoTransacao, contato, caminho, arquivo);
            if (caminho.isEmpty() || !arquivo) return;
            os::WriteWholeFile(caminho, arquivo->data(), os::ExistingFile::Keep);
            publicado = true;
        });
    } catch (...) {
        // Published, but the mark did not commit: the file goes too, so the next send makes it again.
        if (publicado) QFile::remove(caminho);
        throw;
    }
}
