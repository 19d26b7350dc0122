#pragma once

// What the tests of the business modules stand on: the session object (company 1, dealer 1, user 7,
// "INTERBASE", database version "3.03U01") on a database, the connection module and the general module
// connected. A fixture derives from it beside ::testing::Test and keeps the members' names. Header only: the
// test programs that include it link the session, connection and general-module libraries.

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

#include "connection/dm_conexao.h"
#include "connection/sessao_conexao.h"
#include "data/general/dm_geral.h"
#include "session/aplicacao.h"

namespace testsupport {

class SessaoGeral {
protected:
    // Builds the session on the database (the program folder is the given one) and connects the general
    // module; false when it cannot connect.
    bool AbreSessao(const QString& banco, const QString& pasta) {
        aplicacao = std::make_unique<TAplicacao>();
        Aplicacao = aplicacao.get();
        aplicacao->SetBancoDados("INTERBASE");
        aplicacao->SetDataBase(banco);
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        aplicacao->SetUsuario(7);
        aplicacao->SetVersaoBD("3.03U01");
        aplicacao->SetPastaPrograma(pasta);
        sessao = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(*aplicacao);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->PastaPrograma = pasta;
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        return geral->ConexaoOK();
    }
    // Frees them in reverse order; the program's session is null afterwards.
    void FechaSessao() {
        geral.reset();
        conexao.reset();
        Aplicacao = nullptr;
        aplicacao.reset();
    }

    // Runs statements on the connection; a failure fails the test.
    void Executa(std::initializer_list<QString> comandos) {
        for (const QString& c : comandos)
            ASSERT_TRUE(conexao->ExecutaDML(c)) << c.toStdString() << ": " << conexao->GetMensagemErro().toStdString();
    }
    QString Valor(const QString& sql) { return conexao->ExecutaSQLString(sql); }

    std::unique_ptr<TAplicacao> aplicacao;
    std::unique_ptr<cnx::ISessaoConexao> sessao;
    std::unique_ptr<cnx::TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;
};

}  // namespace testsupport
