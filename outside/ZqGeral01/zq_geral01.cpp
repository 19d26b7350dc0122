// The general module library: life cycle, numbering, clock, internal messages and after-sales contacts.
#include <QDateTime>
#include <type_traits>

#include "data/general/zq_geral01_api.h"
#include "outside/ZqGeral01/zq_geral01_modulo.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/values.h"
#include "session/aplicacao.h"

using namespace zqstandin;

namespace {

Modulo& modulo() { return ModuloGeral01(); }

const QString kVersao = QStringLiteral("3.03.0001");

// Hands out the number a GER_NUMERADOR row holds and moves it on by the increment, in one transaction (the
// caller's when it holds one): the UPDATE locks the row, so two callers never get the same number. The first
// use of a numerator inserts its row and hands out 1; when another caller inserted it meanwhile, the key
// conflict sends this one back to the UPDATE. In a transaction of its own, a conflict with another workstation
// (the row changed or created by a transaction that committed meanwhile) is run again in a new transaction,
// which sees what the other one wrote; in the caller's transaction it reaches the caller.
qint64 ProximoNumero(dal::TSQLConnection* conexao, int empresa, int revenda, const QString& tabela,
                     const QString& campo, int incremento) {
    const Valores chave{{"EMPRESA", empresa}, {"REVENDA", revenda}, {"NUMERADOR", campo}, {"TABELA", tabela}};
    const auto toma = [&] { return dal::RunInTransaction(conexao, [&]() -> qint64 {
        for (int tentativa = 0;; ++tentativa) {
            const int linhas = Executa(conexao,
                                       QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = coalesce(PROXIMO_NUMERO, 1) + :INCREMENTO"
                                                      " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NUMERADOR = :NUMERADOR"
                                                      " and TABELA = :TABELA"),
                                       {{"INCREMENTO", incremento}, {"EMPRESA", empresa}, {"REVENDA", revenda},
                                        {"NUMERADOR", campo}, {"TABELA", tabela}});
            if (linhas > 0)
                return dal::ValueToInt64(Valor(conexao,
                                               QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = :EMPRESA"
                                                              " and REVENDA = :REVENDA and NUMERADOR = :NUMERADOR and TABELA = :TABELA"),
                                               chave)) -
                       incremento;
            try {
                Executa(conexao,
                        QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                                       " values (:EMPRESA, :REVENDA, :NUMERADOR, :TABELA, :PROXIMO)"),
                        {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"NUMERADOR", campo}, {"TABELA", tabela},
                         {"PROXIMO", qint64(1) + incremento}});
                return 1;
            } catch (const rtl::EDatabaseError&) {
                if (tentativa > 0) throw;
            }
        }
    }); };
    return conexao->InTransaction() ? toma() : dal::RetryOnConflict(toma);
}

QString SqlRelogio(const QString& banco) {
    const QString b = banco.trimmed().toUpper();
    if (b == QLatin1String("ORACLE")) return QStringLiteral("select SYSDATE from DUAL");
    if (b == QLatin1String("DB2")) return QStringLiteral("select CURRENT TIMESTAMP from SYSIBM.SYSDUMMY1");
    return QStringLiteral("select CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null");
}

}  // namespace

#define ZQ_CHECK(name, type) static_assert(std::is_same_v<decltype(name), zqgeral01::type>, #name)
#define ZQ_CHECK_MOD(name, type) static_assert(std::is_same_v<decltype(name), zqmodulo::type>, #name)

ZQ_EXPORT bool DLL_InicializaGeral01(const QString& versaoBD, int idSessao) {
    return modulo().Inicializa(versaoBD, idSessao);
}
ZQ_EXPORT void DLL_VersaoGeral01(QString& versao) { versao = kVersao; }
ZQ_EXPORT void DLL_AtualizaTAplicacaoGeral01(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao) {
    modulo().Atualiza(aplicacao, conexao, idSessao);
}
ZQ_EXPORT void DLL_FinalizaGeral01(int idSessao) { modulo().Finaliza(idSessao); }
// The calls received, in order ("Inicializa 0 3.03U01", "AtualizaTAplicacao 0", "BuscaProximoNumero 0", ...).
ZQ_EXPORT void DLL_DiarioGeral01(QStringList& linhas, bool limpa) { modulo().Diario(linhas, limpa); }

// Failures are told through the message sink and answered with -1.
ZQ_EXPORT int DLL_BuscaProximoNumero(int empresa, int revenda, const QString& tabela, const QString& campo,
                                     TDBXCallback* mensagem, int incremento, const QString& bancoDados,
                                     int versaoSQLServer, int idSessao) {
    const Sessao& s = modulo().Operacao("BuscaProximoNumero", idSessao);
    try {
        return int(ProximoNumero(s.conexao, empresa, revenda, tabela, campo, incremento));
    } catch (const rtl::Exception& e) {
        if (mensagem)
            mensagem->Execute(JSONString(QStringLiteral("mtError#$#Não foi possível buscar o próximo número de %1.%2:\r\n%3")
                                             .arg(tabela, campo, e.Message)));
        return -1;
    }
}

// Failures reach the caller, who owns the transaction.
ZQ_EXPORT int DLL_BuscaProximoNumeroTran(dal::TSQLConnection* conexao, int empresa, int revenda, const QString& tabela,
                                         const QString& campo, int incremento, const QString& bancoDados,
                                         int versaoSQLServer, int idSessao) {
    modulo().Operacao("BuscaProximoNumeroTran", idSessao);
    return int(ProximoNumero(conexao, empresa, revenda, tabela, campo, incremento));
}

// The database server's clock, or the workstation's; the time-zone rule adds the dealer's hour difference
// to the server (QtdHorasDifServidor of the session object).
ZQ_EXPORT rtl::TDateTime DLL_DataHoraBD(bool dataBanco, bool fusoHorario, int idSessao) {
    const Sessao& s = modulo().Operacao("DataHoraBD", idSessao);
    rtl::TDateTime agora = rtl::Now();
    if (dataBanco) {
        const QString banco = s.aplicacao ? s.aplicacao->BancoDados() : QStringLiteral("INTERBASE");
        const QVariant v = Valor(s.conexao, SqlRelogio(banco), {});
        if (!dal::IsNullValue(v)) agora = dal::ValueToDateTime(v);
    }
    if (fusoHorario && s.aplicacao) agora += s.aplicacao->QtdHorasDifServidor() / 24.0;
    return agora;
}

// One unread message ("N"), stamped with the current time; a message already stamped with the same instant
// for the same pair moves on by a millisecond.
ZQ_EXPORT void DLL_GravaMensagem(int usuarioOrigem, int usuarioDestino, const QString& assunto,
                                 const QString& mensagem, int idSessao) {
    const Sessao& s = modulo().Operacao("GravaMensagem", idSessao);
    dal::InsertAtFreeInstant(QDateTime::currentDateTime(), [&](const QDateTime& quando) {
        Executa(s.conexao,
                QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM,"
                               " SITUACAO) values (:DTA, :ORIGEM, :DESTINO, :ASSUNTO, :MENSAGEM, 'N')"),
                {{"DTA", quando}, {"ORIGEM", usuarioOrigem}, {"DESTINO", usuarioDestino}, {"ASSUNTO", assunto},
                 {"MENSAGEM", mensagem}});
    });
}

// An after-sales contact: a new open contact (number from GER_NUMERADOR "CAC_CONTATO"/"CONTATO") for the
// customer, opened by and forwarded to the user, with the kind's first letter as its origin and the chassis;
// the original contact points to it through CONTATO_POSVENDA.
ZQ_EXPORT void DLL_GravaContatoPosVenda(int empresa, int revenda, int cliente, int contato, int usuario,
                                        const QString& tipo, const QString& banco, const QString& tipoServicoOS,
                                        const QString& tipoVeiculo, const QString& chassi, int idSessao) {
    const Sessao& s = modulo().Operacao("GravaContatoPosVenda", idSessao);
    dal::RunInTransaction(s.conexao, [&] {
        const qint64 novo = ProximoNumero(s.conexao, empresa, revenda, QStringLiteral("CAC_CONTATO"),
                                          QStringLiteral("CONTATO"), 1);
        Executa(s.conexao,
                QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, DTA_CONTATO, SITUACAO,"
                               " ATIVO_PASSIVO, USUARIO_ABRIU, USUARIO_ENCAMINHADO, USUARIO_ENCAMINHADO_ORIGINAL, ORIGEM,"
                               " CHASSI, FORMA_CADASTRO) values (:EMPRESA, :REVENDA, :CONTATO, :CLIENTE, :DTA, 'A', 'A',"
                               " :USUARIO, :USUARIO, :USUARIO, :ORIGEM, :CHASSI, 'A')"),
                {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"CONTATO", novo}, {"CLIENTE", cliente},
                 {"DTA", QDateTime::currentDateTime()}, {"USUARIO", usuario}, {"ORIGEM", tipo.left(1)},
                 {"CHASSI", chassi.isEmpty() ? QVariant() : QVariant(chassi)}});
        Executa(s.conexao,
                QStringLiteral("update CAC_CONTATO set CONTATO_POSVENDA = :NOVO where EMPRESA = :EMPRESA"
                               " and REVENDA = :REVENDA and CONTATO = :CONTATO"),
                {{"NOVO", novo}, {"EMPRESA", empresa}, {"REVENDA", revenda}, {"CONTATO", contato}});
    });
}

ZQ_CHECK_MOD(DLL_InicializaGeral01, InicializaFn);
ZQ_CHECK_MOD(DLL_VersaoGeral01, VersaoFn);
ZQ_CHECK_MOD(DLL_AtualizaTAplicacaoGeral01, AtualizaTAplicacaoFn);
ZQ_CHECK_MOD(DLL_FinalizaGeral01, FinalizaFn);
ZQ_CHECK(DLL_BuscaProximoNumero, BuscaProximoNumeroFn);
ZQ_CHECK(DLL_BuscaProximoNumeroTran, BuscaProximoNumeroTranFn);
ZQ_CHECK(DLL_DataHoraBD, DataHoraBDFn);
ZQ_CHECK(DLL_GravaMensagem, GravaMensagemFn);
ZQ_CHECK(DLL_GravaContatoPosVenda, GravaContatoPosVendaFn);
