// Cancelling a service invoice (NFS-e) at the municipality through the outside module TarnekZovNfseCon: the
// dealer's, user's and invoice's values it needs, the call, and its status and description handed back.
#include <optional>

#include "data/general/module_libraries.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "data/nfe/tarnek_zov_nfse_con_api.h"
#include "platform/data/values.h"
#include "platform/os/dynamic_library.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// The first row of a query, read by column; a missing row reads as empty values.
class Linha {
public:
    // The result is held by value, so a Linha stays valid after the query result it was built from
    // is gone.
    explicit Linha(const TQueryResult& r) : r_(r) {}
    QVariant Valor(int coluna) const {
        // No row, or a column past the row's end, gives a null QVariant.
        return r_.Rows.Rows.isEmpty() ? QVariant() : r_.Rows.Rows.first().Values.value(coluna);
    }
    // Every text read through Linha is trimmed; a null value reads as ValueToText makes it.
    QString Texto(int coluna) const { return ValueToText(Valor(coluna)).trimmed(); }

private:
    TQueryResult r_;
};

// The module's export, bound when the library is first loaded from the module libraries' folder and kept; a
// change of that folder loads it anew. A load that fails is tried again at the next call.
nfsecon::TCancelaNFSe* Modulo() {
    // The library is kept in the shared pointer so the bound function stays loaded. If opening or
    // binding throws, the old pointer, library and folder all stay as they were.
    static QString pasta;
    static std::shared_ptr<os::DynamicLibrary> biblioteca;
    static nfsecon::TCancelaNFSe* funcao = nullptr;
    const QString atual = ModuleLibraryFolder();
    if (!funcao || pasta != atual) {
        auto nova = os::DynamicLibrary::openIn(atual, QLatin1String(nfsecon::kModuloNfseCon));
        funcao = nova->bind<nfsecon::TCancelaNFSe>(QStringLiteral("CancelaNFSe"));
        // The previous library is released only here, after the new export has been bound.
        biblioteca = std::move(nova);
        pasta = atual;
    }
    return funcao;
}

} // namespace

// The login is, in order: the dealer's NFS-e user, then the user's CPF, then the dealer's CNPJ.
// The password is: the dealer's NFS-e password decrypted, then the dealer's AEDF text as is, then
// the user's service password decrypted.
void TdmNotaFiscalEletronicaServer::CarregaUsuarioSenha(int PEmpresa, int PRevenda, int PUsuario,
                                                        QString& PUsuarioRevenda, QString& PSenhaRevenda) {
    TSQLConnection* conexao = sdsAux->CheckConnection();
    const Linha revenda(conexao->Query(
        QStringLiteral("SELECT CNPJ, USUARIO_NFSE, SENHA_NFSE, NFS_AEDF FROM GER_REVENDA "
                       "WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA"),
        NamedParams({{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}})));
    const Linha usuario(conexao->Query(
        QStringLiteral("SELECT USUARIO, CPF, NFE_SERVICO_SENHA_ACESSO FROM GER_USUARIO WHERE USUARIO = :USUARIO"),
        NamedParams({{"USUARIO", PUsuario}})));

    // Each candidate is tried only when its trimmed text is not empty. A missing row of either
    // query reads as empty and falls through to the next one.
    if (!revenda.Texto(1).isEmpty())
        PUsuarioRevenda = revenda.Texto(1);
    else if (!usuario.Texto(1).isEmpty())
        PUsuarioRevenda = usuario.Texto(1);
    else
        PUsuarioRevenda = revenda.Texto(0);

    if (!revenda.Texto(2).isEmpty())
        PSenhaRevenda = DeCript(revenda.Texto(2));
    else if (!revenda.Texto(3).isEmpty())
        PSenhaRevenda = revenda.Texto(3);
    else
        PSenhaRevenda = DeCript(usuario.Texto(2));
}

bool TdmNotaFiscalEletronicaServer::CancelaNFSe(QString& PDescrStatusNFE, QString& PStatusNFE,
                                                const QString& pSerieNF, const QString& pTipoTransacao,
                                                int pNumeroNF, int pContador) {
    TSQLConnection* conexao = sdsAux->CheckConnection();
    // Without an Aplicacao object, company, dealer and user are all 0.
    const int empresa = Aplicacao ? Aplicacao->Empresa() : 0;
    const int revenda = Aplicacao ? Aplicacao->Revenda() : 0;

    // The dealer row is joined to its client and to the delivery CEP, so a dealer without either
    // yields no row. Every value below then reads as empty.
    const Linha dados(conexao->Query(
        QStringLiteral("SELECT C.COD_MUNICIPIO, R.NFSE_MODELO_LAYOUT, R.NFSE_EMPRESA_SERVICO, R.NFE_CERTIFICADO, "
                       "R.CNPJ, R.INSC_MUNICIPAL, R.NFS_AEDF, R.NFE_SERVICO_URL_CANCEL, R.NFE_SERVICO_URL_SAIDA "
                       "FROM GER_REVENDA R JOIN FAT_CLIENTE F ON F.CLIENTE = R.CLIENTE "
                       "JOIN FAT_CEP C ON C.CEP = F.CEP_ENTREGA "
                       "WHERE R.EMPRESA = :EMPRESA AND R.REVENDA = :REVENDA"),
        NamedParams({{"EMPRESA", empresa}, {"REVENDA", revenda}})));
    QString usuario, senha;
    CarregaUsuarioSenha(empresa, revenda, Aplicacao ? Aplicacao->Usuario() : 0, usuario, senha);

    const Linha nota(conexao->Query(
        QStringLiteral("SELECT NFSE_CHAVE_ACESSO, NFE_PROTOCOLO_EMISSAO, NFE_JUSTIFICA_CANCEL, DTA_ENTRADA_SAIDA "
                       "FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA "
                       "AND NUMERO_NOTA_FISCAL = :NOTA AND SERIE_NOTA_FISCAL = :SERIE "
                       "AND TIPO_TRANSACAO = :TIPO AND CONTADOR = :CONTADOR"),
        NamedParams({{"EMPRESA", empresa},
                     {"REVENDA", revenda},
                     {"NOTA", pNumeroNF},
                     {"SERIE", pSerieNF},
                     {"TIPO", pTipoTransacao},
                     {"CONTADOR", pContador}})));
    // The municipality's key is characters 8 to 27 of the stored text.
    const QString chave = ValueToText(nota.Valor(0)).mid(7, 20).trimmed();
    // The emission protocol and the stored reason code come from the same row as the key.
    const QString protocolo = nota.Texto(1);
    const QString codigoMotivo = nota.Texto(2);
    // A null date is sent as 0.
    const rtl::TDateTime emissao = nota.Valor(3).isNull() ? 0 : ValueToDateTime(nota.Valor(3));
    // The code is compared as a long text: a stored reason longer than the code column finds no row.
    const QString motivo =
        codigoMotivo.isEmpty()
            ? QString()
            : ValueToText(FirstValue(conexao,
                                     QStringLiteral("SELECT DESCRICAO FROM GER_MOTIVO_CAN_NFSE "
                                                    "WHERE CODIGO = CAST(:CODIGO AS VARCHAR(1000))"),
                                     {{"CODIGO", codigoMotivo}}))
                  .trimmed();

    // Only a std::exception from loading the module is turned into status "9000"; other exceptions
    // leave the method.
    nfsecon::TCancelaNFSe* cancela = nullptr;
    try {
        cancela = Modulo();
    } catch (const std::exception& e) {
        PStatusNFE = QStringLiteral("9000");
        PDescrStatusNFE = QStringLiteral("Erro ao executar módulo [") + QLatin1String(nfsecon::kModuloNfseCon) +
                          QStringLiteral("]: ") + QString::fromUtf8(e.what());
        return false;
    }

    // Each value is wrapped in the module's short-text type before the call. The protocol and both
    // URLs are passed as plain QString.
    nfe::TTextoCurto municipio(dados.Texto(0)), layout(dados.Texto(1)), empresaServico(dados.Texto(2)),
        certificado(dados.Texto(3)), cnpj(dados.Texto(4)), inscricao(dados.Texto(5)), chaveCurta(chave),
        serie(pSerieNF), aedf(dados.Texto(6)), usuarioCurto(usuario), senhaCurta(senha), motivoCurto(motivo),
        codigoCurto(codigoMotivo);
    QString retorno, status, descricao, complemento;
    const auto copia = [&] {
        PStatusNFE = status;
        PDescrStatusNFE = descricao;
    };
    bool resultado = false;
    try {
        // The reason description is passed twice, after the short forms of the reason and its
        // code.
        resultado = cancela(municipio, layout, empresaServico, certificado, cnpj, inscricao, chaveCurta, serie, aedf,
                            usuarioCurto, senhaCurta, motivoCurto, codigoCurto, motivo, motivo, protocolo,
                            dados.Texto(7), dados.Texto(8), emissao, retorno, status, descricao, complemento);
    } catch (...) {
        // When the module throws, whatever status and description it had set are still handed to
        // the caller before the exception goes on.
        copia();
        throw;
    }
    // On a normal return, status and description come from the module whether it returned true or
    // false. The return text and complement are dropped.
    copia();
    return resultado;
}
