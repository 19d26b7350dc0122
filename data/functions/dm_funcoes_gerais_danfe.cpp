// DANFE files and invoice pictures of the client module: the dealer's DANFE print settings (from the server),
// the copy of a DANFE file into the dealer's invoice-image folder under the customer's and the invoice's name,
// and the opening of such files with the desktop's programs.
#include <QFile>
#include <QFileInfo>

#include "data/functions/dm_funcoes_gerais.h"
#include "nfe/bridge/danfe.h"
#include "platform/os/default_application.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

// A piece of a file name taken from the caller: it may not name another folder.
bool PedacoDeNome(const QString& texto) {
    return !texto.contains(QLatin1Char('/')) && !texto.contains(QLatin1Char('\\')) &&
           !texto.contains(QLatin1String(".."));
}

// Copies the file over the target through a new file put in its place at the end, so that a failed copy keeps
// the older file. False when the source cannot be read or the target cannot be written.
bool CopiaSubstituindo(const QString& origem, const QString& destino) {
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) return false;
    try {
        os::PendingFile saida(destino);
        while (!entrada.atEnd()) {
            const QByteArray bloco = entrada.read(1 << 16);
            if (bloco.isEmpty() && entrada.error() != QFileDevice::NoError) return false;
            saida.write(bloco);
        }
        saida.publish(os::ExistingFile::Replace);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

} // namespace

void TdmFuncoesGerais::CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe,
                                        nfe::TTipoIntegracaoNFe& pTipoIntegracaoNFe, QString& pLogotipo,
                                        QString& pMarcaDagua, bool PUtiliza4DecimaisPecas) {
    int tipo = static_cast<int>(pTipoIntegracaoNFe);
    dmFuncoesGeraisServer->CriaImprimeDanfe(pEmpresa, pRevenda, pChaveNFe, tipo, pLogotipo, pMarcaDagua,
                                            PUtiliza4DecimaisPecas);
    if (tipo == 0)
        pTipoIntegracaoNFe = nfe::TTipoIntegracaoNFe::tiBrisar;
    else if (tipo == 1)
        pTipoIntegracaoNFe = nfe::TTipoIntegracaoNFe::tiSivorn;
}

bool TdmFuncoesGerais::LePastaNotas() {
    dir_imagem_nota_fiscal.clear();
    separador.clear();
    const auto revenda =
        Consulta(QStringLiteral("SELECT DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM   FROM GER_REVENDA WHERE EMPRESA = "
                                "%1   AND REVENDA = %2")
                     .arg(Aplicacao->Empresa())
                     .arg(Aplicacao->Revenda()));
    if (!revenda->IsEmpty()) {
        dir_imagem_nota_fiscal = revenda->FieldByName(QStringLiteral("DIR_IMAGEM_NOTA_FISCAL"))->AsString();
        separador = revenda->FieldByName(QStringLiteral("SEPARADOR_IMAGEM"))->AsString();
    }
    if (!dir_imagem_nota_fiscal.isEmpty()) return true;
    AvisaParametrosImagem();
    return false;
}

bool TdmFuncoesGerais::GravaArquivoDanfe(const QString& PArquivoOrigem, int PCliente, const QString& Pnota,
                                         const QString& PSerie) {
    if (!PedacoDeNome(Pnota) || !PedacoDeNome(PSerie)) return false;
    if (!LePastaNotas()) return false;
    LeIdentificacaoCliente(PCliente);
    const QFileInfo origem(PArquivoOrigem);
    // The extension with its dot, as the source's name ends.
    const qsizetype ponto = origem.fileName().lastIndexOf(QLatin1Char('.'));
    const QString extensao = ponto < 0 ? QString() : origem.fileName().mid(ponto);
    sPbNomeArquivo = Cliente + separador + Pnota + separador + PSerie + separador + QStringLiteral("Danfe") + extensao;
    if (!origem.isFile()) return false;
    return CopiaSubstituindo(PArquivoOrigem, dir_imagem_nota_fiscal + sPbNomeArquivo);
}

bool TdmFuncoesGerais::VisualizaArquivoDanfe(const QString& PNomeArquivo) {
    if (PNomeArquivo.isEmpty()) return true;
    if (!PedacoDeNome(PNomeArquivo)) return false;
    if (!LePastaNotas()) return false;
    const QString arquivo = dir_imagem_nota_fiscal + PNomeArquivo;
    if (!QFileInfo(arquivo).isFile()) return false;
    os::OpenWithDefaultApplication(arquivo);
    return true;
}

bool TdmFuncoesGerais::VisualizaNota(int PCliente, const QString& Pnota, const QString& PSerie) {
    if (!PedacoDeNome(Pnota) || !PedacoDeNome(PSerie)) return false;
    if (!BuscaParametrosImagem()) return true;
    LeIdentificacaoCliente(PCliente);
    return AbreImagens(dir_imagem_nota_fiscal + Cliente + separador + Pnota + separador + PSerie);
}
