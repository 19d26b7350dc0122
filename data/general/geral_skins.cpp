// Interface skins of the general client module: the skins the skin library offers, the user's choice read after
// login, and the switch between a skin and the plain look ("Padrão").
#include <memory>

#include "components/skin_controller.h"
#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "data/general/skins_api.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"

namespace {

// The skin library, loaded at the first call and kept for the run (os::ELibraryError naming it when missing).
struct TBibliotecaSkins {
    std::shared_ptr<os::DynamicLibrary> Biblioteca;
    skins::AssignSkinsFn* AssignSkins = nullptr;
    skins::ExportHandleFn* ExportHandle = nullptr;
};

const TBibliotecaSkins& BibliotecaSkins() {
    static TBibliotecaSkins skins;
    if (!skins.Biblioteca) {
        auto biblioteca = os::DynamicLibrary::open(QLatin1String(skins::kBiblioteca));
        skins.AssignSkins = biblioteca->bind<skins::AssignSkinsFn>(QStringLiteral("AssignSkins"));
        skins.ExportHandle = biblioteca->bind<skins::ExportHandleFn>(QStringLiteral("ExportHandle"));
        skins.Biblioteca = std::move(biblioteca);
    }
    return skins;
}

const QString kPadrao = QStringLiteral("Padrão");

} // namespace

void TdmGeral::VerificaSkin() {
    QStringList lista;
    BibliotecaSkins().AssignSkins(lista);
    sPvSkinList = lista;
    const QString skin = conexao_->ExecutaSQLString(QStringLiteral("select SKIN from GER_USUARIO where USUARIO = ") +
                                                    rtl::IntToStr(Aplicacao->Usuario()));
    if (!skin.isEmpty()) {
        dxSkinController1->SetSkinName(TdxSkinController::UserSkin());
        TrocaSkin(skin);
    } else {
        dxSkinController1->SetSkinName(QString());
        dxSkinController1->SetUseSkins(false);
    }
}

// A name missing from the list, or a skin that does not load, leaves skins on with what was loaded before.
void TdmGeral::TrocaSkin(const QString& pSkin) {
    if (pSkin == kPadrao) {
        dxSkinController1->SetUseSkins(false);
        dxSkinController1->SetSkinName(QString());
        return;
    }
    dxSkinController1->SetSkinName(TdxSkinController::UserSkin());
    for (const QString& item : sPvSkinList) {
        const qsizetype igual = item.indexOf(QLatin1Char('='));
        const QString nome = igual < 0 ? item : item.left(igual);
        if (nome != pSkin) continue;
        const QString recurso = igual < 0 ? QString() : item.mid(igual + 1);
        if (!nome.isEmpty() && !recurso.isEmpty()) {
            try {
                dxSkinController1->LoadUserSkin(
                    os::LoadResource(BibliotecaSkins().ExportHandle(), recurso, QLatin1String(skins::kTipoRecurso)),
                    nome);
            } catch (const rtl::Exception& e) {
                ui::Dialogs().showMessage(QStringLiteral("Error loading skin ") + nome + QStringLiteral(": ") +
                                          e.Message);
            }
        }
        break;
    }
    dxSkinController1->SetUseSkins(true);
}
