// Viewers of the client module: a customer's picture files, a vehicle's attachments folder and a link in a
// browser, each opened with the desktop's programs.
#include <QDir>
#include <QFileInfo>

#include "data/functions/dm_funcoes_gerais.h"
#include "platform/os/default_application.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// The picture extensions a dealer's parameters may list; further ones are not looked at.
constexpr int kMaximoTerminacoes = 12;

} // namespace

// Runs the query on conexao_ and gives the caller the dataset in a unique_ptr. A failed query
// throws EDatabaseError with the connection's error message, so a caller only ever receives a
// dataset, which may be empty.
std::unique_ptr<TClientDataSet> TdmFuncoesGerais::Consulta(const QString& sql) {
    TClientDataSet* ds = nullptr;
    if (!conexao_->RetornaDataset(ds, sql, QString(), QString()))
        throw rtl::EDatabaseError(conexao_->GetMensagemErro());
    return std::unique_ptr<TClientDataSet>(ds);
}

// Loads the four image parameters of the session's company and dealer into the members. With no
// matching row the members keep whatever an earlier call left in them. Returns false, after the
// notice, when any of the four is empty.
bool TdmFuncoesGerais::BuscaParametrosImagem() {
    const auto revenda = Consulta(
        QStringLiteral("SELECT DIR_IMAGEM_CLIENTE, DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM, TERMINACAO_IMAGEM "
                       "FROM GER_REVENDA WHERE EMPRESA = %1 AND REVENDA = %2")
            .arg(Aplicacao->Empresa())
            .arg(Aplicacao->Revenda()));
    if (!revenda->IsEmpty()) {
        dir_imagem_cliente = revenda->FieldByName(QStringLiteral("DIR_IMAGEM_CLIENTE"))->AsString();
        dir_imagem_nota_fiscal = revenda->FieldByName(QStringLiteral("DIR_IMAGEM_NOTA_FISCAL"))->AsString();
        separador = revenda->FieldByName(QStringLiteral("SEPARADOR_IMAGEM"))->AsString();
        terminacao = revenda->FieldByName(QStringLiteral("TERMINACAO_IMAGEM"))->AsString();
    }
    if (dir_imagem_cliente.isEmpty() || dir_imagem_nota_fiscal.isEmpty() || separador.isEmpty() ||
        terminacao.isEmpty()) {
        AvisaParametrosImagem();
        return false;
    }
    return true;
}

void TdmFuncoesGerais::AvisaParametrosImagem() {
    ExibeMensagem(QString::fromUtf8("Parâmetros de visualização de imagens incorretos."), ui::MsgType::Information,
                  ui::mbOK);
}

// Adds the individual and company document columns, each null counted as 0, into one number.
// Cliente gets it padded to 14 digits, e.g. 12345678901 gives 00012345678901. With no customer row
// Cliente keeps its earlier value.
void TdmFuncoesGerais::LeIdentificacaoCliente(int PCliente) {
    const auto documento =
        Consulta(QStringLiteral("SELECT COALESCE(PF.CPF,0) + COALESCE(CAST(PJ.CGC AS NUMERIC(14)),0) CNPJ_CPF "
                                "FROM FAT_CLIENTE CL "
                                "LEFT OUTER JOIN FAT_PESSOA_FISICA PF ON PF.CLIENTE = CL.CLIENTE "
                                "LEFT OUTER JOIN FAT_PESSOA_JURIDICA PJ ON PJ.CLIENTE = CL.CLIENTE "
                                "WHERE CL.CLIENTE = %1")
                     .arg(PCliente));
    if (!documento->IsEmpty())
        Cliente = rtl::FormatFloat(QStringLiteral("00000000000000"),
                                   documento->FieldByName(QStringLiteral("CNPJ_CPF"))->AsFloat());
}

// Tries nomeSemExtensao with each comma-separated entry of terminacao, up to the first twelve, and
// opens every one that exists as a file. E.g. "jpg,png" tries X.jpg, then X.png. Returns true when
// at least one opened.
bool TdmFuncoesGerais::AbreImagens(const QString& nomeSemExtensao) {
    bool aberto = false;
    for (const QString& extensao : terminacao.split(QLatin1Char(',')).mid(0, kMaximoTerminacoes)) {
        const QString arquivo = nomeSemExtensao + QLatin1Char('.') + extensao;
        if (!QFileInfo(arquivo).isFile()) continue;
        os::OpenWithDefaultApplication(arquivo);
        aberto = true;
    }
    return aberto;
}

bool TdmFuncoesGerais::VisualizaImagemCliente(int PCliente, int PSequencia) {
    // Missing parameters return true because the notice was already shown, so false only means no
    // picture file was found.
    if (!BuscaParametrosImagem()) return true;
    LeIdentificacaoCliente(PCliente);
    // Name example: directory C:/img/, customer 00012345678901, separator _ and sequence 3 give
    // C:/img/00012345678901_3 before the extension.
    return AbreImagens(dir_imagem_cliente + Cliente + separador + QString::number(PSequencia));
}

void TdmFuncoesGerais::AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString& pfChassi) {
    const QString chassi = pfChassi.trimmed();
    // A blank chassis returns without any message.
    if (chassi.isEmpty()) return;
    // The chassis names one folder under the root: it may not climb out of it or reach into another one.
    if (chassi.contains(QLatin1Char('/')) || chassi.contains(QLatin1Char('\\')) ||
        chassi.contains(QLatin1String(".."))) {
        ExibeMensagem(QString::fromUtf8("Chassi [%1] inválido para a pasta de anexos.").arg(pfChassi),
                      ui::MsgType::Warning, ui::mbOK);
        return;
    }
    const auto parametro =
        Consulta(QStringLiteral("SELECT DIR_PASTA_ANEXOS FROM VEI_PARAMETRO WHERE EMPRESA = %1 AND REVENDA = %2")
                     .arg(pfEmpresa)
                     .arg(pfRevenda));
    // A missing parameter row and a blank column both count as no root.
    const QString raiz = parametro->IsEmpty()
                             ? QString()
                             : parametro->FieldByName(QStringLiteral("DIR_PASTA_ANEXOS"))->AsString().trimmed();
    if (raiz.isEmpty()) {
        ExibeMensagem(QString::fromUtf8("Diretório da pasta de anexos não informada nos parâmetros de veículos."),
                      ui::MsgType::Warning, ui::mbOK);
        return;
    }
    // Only the chassis folder is offered for creation; the root must already exist.
    if (!QFileInfo(raiz).isDir()) {
        ExibeMensagem(QString::fromUtf8("Diretório [%1] não existe.").arg(raiz), ui::MsgType::Information, ui::mbOK);
        return;
    }
    // Adds '/' unless the root already ends with one, e.g. root /anexos and chassis ABC give
    // /anexos/ABC.
    const QString pasta = raiz.endsWith(QLatin1Char('/')) ? raiz + chassi : raiz + QLatin1Char('/') + chassi;
    if (!QFileInfo(pasta).isDir()) {
        if (ExibeMensagem(QString::fromUtf8("Pasta de anexos [%1] não existe. Deseja criar?").arg(pasta),
                          ui::MsgType::Confirmation, ui::mbYesNo) != ui::mrYes)
            return;
        if (!QDir().mkpath(pasta)) {
            ExibeMensagem(QString::fromUtf8("Não foi possível criar a pasta de anexos [%1].").arg(pasta),
                          ui::MsgType::Error, ui::mbOK);
            return;
        }
    }
    os::OpenWithDefaultApplication(pasta);
}

// Runs the browser with the link as its only argument and waits; true only when it exits with code
// 0.
bool TdmFuncoesGerais::VisualizaLink(const QString& PNavegador, const QString& PLink) {
    return ExecutaEAguarda(PNavegador, {PLink}, 1) == 0;
}
