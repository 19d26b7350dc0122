/*
 * Exposes a general client module through the session's data interface: each call is passed to the
 * module, and a data set is looked up by name among the module's components, with an error when
 * the module has none. An adapter registers itself only when none is registered, and on
 * destruction clears the registration only while it is still its own.
 */
#include "data/general/geral_dados_sessao.h"

#include <QObject>

#include "data/general/dm_geral.h"
#include "platform/rtl/exceptions.h"
#include "session/dados_gerais_sessao.h"

namespace {

// Lives as a child of its module, so it goes with it.
class TDadosGeraisSessao : public QObject, public IDadosGeraisSessao {
public:
    explicit TDadosGeraisSessao(TdmGeral* geral) : QObject(geral), geral_(geral) {}
    ~TDadosGeraisSessao() override {
        if (DadosGeraisSessaoDefinidos() == this) DefineDadosGeraisSessao(nullptr);
    }

    dal::TClientDataSet* DataSet(const QString& nome) override {
        if (auto* ds = geral_->FindComponentAs<dal::TClientDataSet>(nome)) return ds;
        throw rtl::Exception(QStringLiteral("O módulo de dados gerais não tem o conjunto de dados %1.").arg(nome));
    }
    rtl::TDateTime DataBD() override { return geral_->DataBD(); }
    rtl::TDateTime DataHoraBD(bool DataBanco, bool FusoHorario) override {
        return geral_->DataHoraBD(DataBanco, FusoHorario);
    }
    bool PermissaoFuncao(int PUsuario, int PFuncao) override { return geral_->PermissaoFuncao(PUsuario, PFuncao); }
    void DescartaPermissoes() override { geral_->DescartaPermissoes(); }

private:
    TdmGeral* geral_;
};

} // namespace

void InstalaDadosGeraisSessao(TdmGeral* geral) {
    auto* dados = new TDadosGeraisSessao(geral);
    // Each later module gets an adapter as well, but the first registration stays in place.
    if (!DadosGeraisSessaoDefinidos()) DefineDadosGeraisSessao(dados);
}
