#include "nfe/bridge/danfe.h"

#include <QDir>

#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_utilitarios.h"
#include "platform/os/default_application.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

namespace nfe {

namespace {

// Loads the module for one call and releases it after. A module that does not load (a name that is not a
// plain library name of the program's folder included) or lacks the function leaves nothing done and says
// nothing: an installation without the DANFE module. A failure inside the call reaches the caller with the
// module's text, so a DANFE that was not made is never taken for one that was.
template <typename Signature, typename Chamada>
void ChamaModulo(const QString& modulo, const char* funcao, Chamada&& chamada) {
    std::shared_ptr<os::DynamicLibrary> biblioteca;
    Signature* funcaoModulo = nullptr;
    try {
        biblioteca = os::DynamicLibrary::open(modulo);
        funcaoModulo = biblioteca->bind<Signature>(QLatin1String(funcao));
    } catch (const os::ELibraryError&) {
        return;
    }
    chamada(funcaoModulo);
    ui::ProcessMessages();
}

} // namespace

TDanfe::TDanfe() {
    FNomeModulo = QLatin1String(kModuloDanfe);
}

QString TDanfe::Modulo() const {
    return FNomeModulo.isEmpty() ? QLatin1String(kModuloDanfe) : FNomeModulo;
}

QString TDanfe::GravaPdfDanfe(const QString& Pasta) const {
    const QString arquivo = ArquivoDaChave(Pasta, {}, FChaveNfe, QStringLiteral("-nfe.pdf"));
    SalvaBase64EmArquivo(FPdfDanfe, arquivo);
    return arquivo;
}

void TDanfe::PreencheParam(TDanfeParam& param, bool impressao) const {
    param.NFe = FNFe.toUtf8();
    param.Logotipo = FLogotipo.toLatin1();
    param.ValorLiquido = FValorLiquido;
    param.ImpMarcaAguaReimpNF = FImpMarcaAguaReimpNF;
    param.ImpMarcaAguaCancelada = FImpMarcaAguaCancelada;
    param.CasasDecimais = FCasasDecimais;
    param.ImprimeSeparadorMilhar = FImprimeSeparadorMilhar;
    param.ImprimeDireto = FImprimeDireto;
    param.Usuario = sPbUsuario;
    param.DataHora = tPbDataHora;
    if (impressao) {
        param.RegimeEspecialST = FRegimeEspecialST;
        param.Utiliza4DecimaisPecas = FUtiliza4DecimaisPecas;
    }
}

void TDanfe::Imprime() {
    const QString modulo = Modulo();
    if (!FPdfDanfe.isEmpty()) {
        const QString pasta = QDir(os::ProgramFolder()).filePath(QStringLiteral("NFCeDanfe"));
        ArquivoDaChave(pasta, {}, FChaveNfe, QStringLiteral("-nfe.pdf")); // a bad key makes no folder
        if (!QDir().mkpath(pasta))
            throw rtl::Exception(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
        os::OpenWithDefaultApplication(GravaPdfDanfe(pasta));
        return;
    }
    TDanfeParam param;
    PreencheParam(param, true);
    ChamaModulo<TImprimeDanfeModulo>(modulo, "ImprimeDanfe", [&](TImprimeDanfeModulo* imprime) { imprime(&param); });
}

void TDanfe::SalvaPDF(const QString& Pasta, QString& Arquivo) {
    Arquivo.clear();
    const QString modulo = Modulo();
    if (!FPdfDanfe.isEmpty()) {
        Arquivo = GravaPdfDanfe(Pasta);
        return;
    }
    TDanfeParam param;
    PreencheParam(param, false);
    ChamaModulo<TGravaDanfeModulo>(modulo, "GravaDanfe", [&](TGravaDanfeModulo* grava) {
        QString nome;
        grava(&param, Pasta, nome);
        Arquivo = nome;
    });
}

} // namespace nfe
