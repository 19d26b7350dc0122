#pragma once

// What the stand-ins of the maker's module libraries share: the sessions they keep (the session object and
// the connection handed over before each operation), the database versions they accept, a journal of the
// calls they received (read by tests through DLL_Diario<suffix>) and small statement helpers.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "data/general/module_library_api.h"
#include "platform/data/param.h"
#include "platform/data/sql_connection.h"
#include "platform/rtl/exceptions.h"

class TAplicacao;

#define ZQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace zqstandin {

// The database versions a library accepts: the one these libraries are built for, unless the variable
// ZQ<SUFFIX>_VERSOES (upper case, as ZQPECAS01_VERSOES) lists others, separated by ",".
inline QStringList VersoesAceitas(const QString& sufixo) {
    const QByteArray lista = qgetenv(("ZQ" + sufixo.toUpper() + "_VERSOES").toLatin1().constData());
    if (lista.isEmpty()) return {QStringLiteral("3.03U01")};
    QStringList versoes;
    for (const QString& v : QString::fromUtf8(lista).split(QLatin1Char(',')))
        versoes << v.trimmed();
    return versoes;
}

struct Sessao {
    bool inicializada = false;
    TAplicacao* aplicacao = nullptr;
    dal::TSQLConnection* conexao = nullptr;
};

// A library's one module object. Each library keeps it allocated and never destroyed: a server module
// destroyed while the program's statics are destroyed at exit still finalises its session with it.
class Modulo {
public:
    explicit Modulo(QString sufixo) : sufixo_(std::move(sufixo)) {}

    bool Inicializa(const QString& versaoBD, int idSessao) {
        Anota(QStringLiteral("Inicializa %1 %2").arg(idSessao).arg(versaoBD));
        const bool aceita = VersoesAceitas(sufixo_).contains(versaoBD.trimmed(), Qt::CaseInsensitive);
        if (aceita) sessoes_[idSessao].inicializada = true;
        return aceita;
    }
    void Atualiza(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao) {
        Anota(QStringLiteral("AtualizaTAplicacao %1").arg(idSessao));
        Sessao& s = sessoes_[idSessao];
        s.aplicacao = aplicacao;
        s.conexao = conexao;
    }
    // Finalising a session the library never started is an error of the caller.
    void Finaliza(int idSessao) {
        Anota(QStringLiteral("Finaliza %1").arg(idSessao));
        if (!sessoes_.remove(idSessao))
            throw rtl::Exception(QStringLiteral("Zq%1: a sessão %2 não foi iniciada").arg(sufixo_).arg(idSessao));
    }
    // The session of an operation: the session object and connection must have been handed over.
    const Sessao& Operacao(const char* funcao, int idSessao) {
        return Confere(QStringLiteral("%1 %2").arg(QLatin1String(funcao)).arg(idSessao), funcao, idSessao);
    }
    // The same, with the arguments received written into the journal line in their order: "name id [a|b|c]".
    const Sessao& Operacao(const char* funcao, int idSessao, const QStringList& argumentos) {
        return Confere(QStringLiteral("%1 %2 [%3]").arg(QLatin1String(funcao)).arg(idSessao).arg(argumentos.join(QLatin1Char('|'))),
                       funcao, idSessao);
    }
    void Anota(const QString& linha) { diario_.append(linha); }
    void Diario(QStringList& linhas, bool limpa) {
        linhas = diario_;
        if (limpa) diario_.clear();
    }

private:
    const Sessao& Confere(const QString& linha, const char* funcao, int idSessao) {
        Anota(linha);
        auto it = sessoes_.constFind(idSessao);
        if (it == sessoes_.constEnd() || !it->conexao)
            throw rtl::Exception(QStringLiteral("Zq%1: %2 chamada sem DLL_AtualizaTAplicacao%1 (sessão %3)")
                                     .arg(sufixo_, QLatin1String(funcao))
                                     .arg(idSessao));
        return *it;
    }

    QString sufixo_;
    QHash<int, Sessao> sessoes_;
    QStringList diario_;
};

// The arguments of a call as the journal writes them.
inline QString TextoArgumento(const QString& v) { return v; }
inline QString TextoArgumento(int v) { return QString::number(v); }
inline QString TextoArgumento(double v) { return QString::number(v, 'g', 15); }
inline QString TextoArgumento(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString TextoArgumento(const dal::TSQLConnection* c) { return c ? QStringLiteral("conexao") : QStringLiteral("nil"); }
template <typename... A> QStringList Argumentos(const A&... a) { return QStringList{TextoArgumento(a)...}; }

using Valores = dal::TNamedValues;
using dal::NamedParams;

// The first column of the first row, or null.
inline QVariant Valor(dal::TSQLConnection* conexao, const QString& sql, Valores valores) {
    return dal::FirstValue(conexao, sql, valores);
}

// The same for a read repeated many times in one transaction (once a document line): the statement is
// prepared once in the connection's transaction and only bound and run again.
inline QVariant ValorRepetido(dal::TSQLConnection* conexao, const QString& sql, Valores valores) {
    const dal::TQueryResult r = conexao->QueryKept(sql, NamedParams(valores));
    return r.Rows.Rows.isEmpty() ? QVariant() : r.Rows.Rows.first().Values.value(0);
}

// The first row as name -> value (empty when none).
inline QVariantHash Linha(dal::TSQLConnection* conexao, const QString& sql, Valores valores) {
    const dal::TQueryResult r = conexao->Query(sql, NamedParams(valores));
    QVariantHash linha;
    if (!r.Rows.Rows.isEmpty())
        for (int i = 0; i < r.Fields.size(); ++i)
            linha.insert(r.Fields.at(i).Name.toUpper(), r.Rows.Rows.first().Values.value(i));
    return linha;
}

inline int Executa(dal::TSQLConnection* conexao, const QString& sql, Valores valores) {
    return conexao->Execute(sql, NamedParams(valores));
}

} // namespace zqstandin

// The module of a stand-in, modulo(), and its exported life cycle and journal, named with its suffix:
// DLL_Inicializa<Sufixo>, DLL_Versao<Sufixo> (the given version text), DLL_AtualizaTAplicacao<Sufixo>,
// DLL_Finaliza<Sufixo> and DLL_Diario<Sufixo> (the calls received, in order, read by tests).
#define ZQ_MODULO_PADRAO(Sufixo, versao)                                                                               \
    namespace {                                                                                                        \
    zqstandin::Modulo& modulo() {                                                                                      \
        static zqstandin::Modulo& m = *new zqstandin::Modulo(QStringLiteral(#Sufixo)); /* never destroyed */           \
        return m;                                                                                                      \
    }                                                                                                                  \
    }                                                                                                                  \
    ZQ_EXPORT bool DLL_Inicializa##Sufixo(const QString& versaoBD, int idSessao) {                                     \
        return modulo().Inicializa(versaoBD, idSessao);                                                                \
    }                                                                                                                  \
    ZQ_EXPORT void DLL_Versao##Sufixo(QString& texto) {                                                                \
        texto = QStringLiteral(versao);                                                                                \
    }                                                                                                                  \
    ZQ_EXPORT void DLL_AtualizaTAplicacao##Sufixo(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao) { \
        modulo().Atualiza(aplicacao, conexao, idSessao);                                                               \
    }                                                                                                                  \
    ZQ_EXPORT void DLL_Finaliza##Sufixo(int idSessao) {                                                                \
        modulo().Finaliza(idSessao);                                                                                   \
    }                                                                                                                  \
    ZQ_EXPORT void DLL_Diario##Sufixo(QStringList& linhas, bool limpa) {                                               \
        modulo().Diario(linhas, limpa);                                                                                \
    }                                                                                                                  \
    static_assert(std::is_same_v<decltype(DLL_Inicializa##Sufixo), zqmodulo::InicializaFn>);                           \
    static_assert(std::is_same_v<decltype(DLL_Versao##Sufixo), zqmodulo::VersaoFn>);                                   \
    static_assert(std::is_same_v<decltype(DLL_AtualizaTAplicacao##Sufixo), zqmodulo::AtualizaTAplicacaoFn>);           \
    static_assert(std::is_same_v<decltype(DLL_Finaliza##Sufixo), zqmodulo::FinalizaFn>)
