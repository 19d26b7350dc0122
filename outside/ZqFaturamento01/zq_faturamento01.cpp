// The billing module library: started with the connection, the database version and the session; the check
// of whether an invoice may still be changed, answered from FAT_MOVIMENTO_CAPA on the connection handed over
// by DLL_AtualizaTAplicacaoFaturamento01:
//   0  the invoice may be changed (message empty)
//   1  "Nota fiscal não encontrada."                               no header with that key
//   2  "Nota fiscal já consolidada não pode ser alterada."         STATUS "F"
//   3  "Nota fiscal cancelada não pode ser alterada."              STATUS "C"
//   4  "NF-e autorizada não pode ser alterada."                    NFE_SITUACAO "A"
// The library has no version function. Every call is journaled with its arguments in order; the connection
// is written as its address ("0x...").
#include <type_traits>

#include "data/billing/zq_faturamento01_api.h"
#include "outside/zq_sessao_modulo.h"

using namespace zqstandin;

namespace {

Modulo& modulo() {
    static Modulo& m = *new Modulo(QStringLiteral("Faturamento01")); // never destroyed
    return m;
}

QString Endereco(const void* p) {
    return QStringLiteral("0x%1").arg(quintptr(p), 0, 16);
}

} // namespace

ZQ_EXPORT bool DLL_InicializaFaturamento01(dal::TSQLConnection* conexao, const QString& versaoBD, int idSessao) {
    modulo().Anota(QStringLiteral("InicializaFaturamento01 %1 %2 %3").arg(Endereco(conexao), versaoBD).arg(idSessao));
    return modulo().Inicializa(versaoBD, idSessao);
}

ZQ_EXPORT void DLL_AtualizaTAplicacaoFaturamento01(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao) {
    modulo().Atualiza(aplicacao, conexao, idSessao);
}

ZQ_EXPORT int DLL_ValidarAlteracaoNotaFiscal(int empresa, int revenda, int numeroNotaFiscal, int contador,
                                             const QString& serie, const QString& tipoTransacao, QVariant& pMensagem,
                                             int idSessao) {
    const Sessao& s = modulo().Operacao("ValidarAlteracaoNotaFiscal", idSessao);
    modulo().Anota(QStringLiteral("ValidarAlteracaoNotaFiscal %1 %2 %3 %4 %5 %6 %7")
                       .arg(empresa)
                       .arg(revenda)
                       .arg(numeroNotaFiscal)
                       .arg(contador)
                       .arg(serie, tipoTransacao)
                       .arg(idSessao));
    const QVariantHash capa =
        Linha(s.conexao,
              QStringLiteral("select STATUS, NFE_SITUACAO from FAT_MOVIMENTO_CAPA where EMPRESA = :EMPRESA"
                             " and REVENDA = :REVENDA and NUMERO_NOTA_FISCAL = :NUMERO and SERIE_NOTA_FISCAL = :SERIE"
                             " and TIPO_TRANSACAO = :TIPO and CONTADOR = :CONTADOR"),
              {{"EMPRESA", empresa},
               {"REVENDA", revenda},
               {"NUMERO", numeroNotaFiscal},
               {"SERIE", serie},
               {"TIPO", tipoTransacao},
               {"CONTADOR", contador}});
    struct Resposta {
        int codigo;
        const char* texto;
    };
    Resposta r{0, ""};
    const QString status = capa.value(QStringLiteral("STATUS")).toString();
    if (capa.isEmpty()) r = {1, "Nota fiscal não encontrada."};
    else if (status == QLatin1String("F")) r = {2, "Nota fiscal já consolidada não pode ser alterada."};
    else if (status == QLatin1String("C")) r = {3, "Nota fiscal cancelada não pode ser alterada."};
    else if (capa.value(QStringLiteral("NFE_SITUACAO")).toString() == QLatin1String("A"))
        r = {4, "NF-e autorizada não pode ser alterada."};
    pMensagem = QString::fromUtf8(r.texto);
    return r.codigo;
}

ZQ_EXPORT void DLL_FinalizaFaturamento01(int idSessao) {
    modulo().Finaliza(idSessao);
}

ZQ_EXPORT void DLL_DiarioFaturamento01(QStringList& linhas, bool limpa) {
    modulo().Diario(linhas, limpa);
}

static_assert(std::is_same_v<decltype(DLL_InicializaFaturamento01), zqfaturamento01::InicializaFaturamento01Fn>);
static_assert(
    std::is_same_v<decltype(DLL_AtualizaTAplicacaoFaturamento01), zqfaturamento01::AtualizaTAplicacaoFaturamento01Fn>);
static_assert(std::is_same_v<decltype(DLL_ValidarAlteracaoNotaFiscal), zqfaturamento01::ValidarAlteracaoNotaFiscalFn>);
static_assert(std::is_same_v<decltype(DLL_FinalizaFaturamento01), zqfaturamento01::FinalizaFaturamento01Fn>);
static_assert(std::is_same_v<decltype(DLL_DiarioFaturamento01), zqfaturamento01::DiarioFaturamento01Fn>);
