#pragma once

// The general client module connected on the suite database (session: company 1, dealer 1, user 7), with the
// general-functions module that writes the change log, and helpers to read what was logged. The tables a test
// names are emptied before it runs.

#include <memory>

#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "tests/data/general/fixture.h"

class ModuloGeralFixture : public GeralFixture {
protected:
    void SetUp() override {
        GeralFixture::SetUp();
        aplicacao->SetUsuario(7);
        aplicacao->SetVersaoBD("3.03U01");
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        ASSERT_TRUE(geral->ConexaoOK());
        funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
    }
    void TearDown() override {
        funcoes.reset();
        geral.reset();
        GeralFixture::TearDown();
    }

    void Limpa(std::initializer_list<const char*> tabelas) {
        for (const char* t : tabelas)
            Executa({QStringLiteral("delete from %1").arg(QLatin1String(t)).toUtf8().constData()});
    }
    void Executa(std::initializer_list<const char*> comandos) { GeralFixture::Executa(comandos); }
    void Executa(const QString& comando) {
        ASSERT_TRUE(conexao->ExecutaDML(comando))
            << comando.toStdString() << ": " << conexao->GetMensagemErro().toStdString();
    }

    // Every logged field as "kind table field: before -> after [key]", in the order written.
    QStringList Log() {
        dal::TClientDataSet* cds = nullptr;
        EXPECT_TRUE(conexao->RetornaDataset(
            cds,
            "select c.TIPO_ALTERACAO, c.TABELA, i.CAMPO, i.VALOR_ANTERIOR, i.VALOR_ATUAL, i.CONTEUDO_CHAVE "
            "from GER_LOG_CADASTROS_ITENS i join GER_LOG_CADASTROS c on c.LOG_CADASTROS = i.LOG_CADASTROS "
            "order by i.ID_LOG_CADASTROS_ITENS",
            "", ""))
            << conexao->GetMensagemErro().toStdString();
        QStringList itens;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            auto v = [&](int i) { return cds->Fields()[i]->AsString(); };
            itens << QStringLiteral("%1 %2 %3: %4 -> %5 [%6]").arg(v(0), v(1), v(2), v(3), v(4), v(5));
        }
        delete cds;
        return itens;
    }
    int LinhasLog() { return Valor("select count(*) from GER_LOG_CADASTROS").toInt(); }
    void LimpaLog() { Limpa({"GER_LOG_CADASTROS_ITENS", "GER_LOG_CADASTROS"}); }

    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
};
