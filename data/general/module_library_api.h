#pragma once

// The life-cycle functions every module library of the maker exports, named with the library's suffix
// (DLL_Inicializa<Sufixo>, DLL_Versao<Sufixo>, DLL_AtualizaTAplicacao<Sufixo>, DLL_Finaliza<Sufixo>). Both
// sides are built together, so the functions take our own C++ types.

#include <QString>

class TAplicacao;
namespace dal {
class TSQLConnection;
}

namespace zqmodulo {

// True when the library accepts the database version.
using InicializaFn = bool(const QString& versaoBD, int idSessao);
// The library's version, for the refusal message.
using VersaoFn = void(QString& versao);
// Hands the session object and a database connection to the library before each of its operations.
using AtualizaTAplicacaoFn = void(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao);
// Releases what the library keeps for the session.
using FinalizaFn = void(int idSessao);

}  // namespace zqmodulo
