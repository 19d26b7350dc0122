#pragma once

// The program after its start-up with three users of the internal mail: ANA (the session user, group VENDAS,
// linked to dealer 1.1), BRUNO (group VENDAS, logged in, receives corrective actions, linked to dealer 1.2)
// and CAIO (inactive, group OFICINA, linked to dealers 1.1 and 1.2); a fixed clock and processing date.

#include "platform/rtl/clock.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/fecha_modal.h"

using testsupport::AoAbrirModal;

class CorreioFixture : public StartupFixture {
protected:
    static QDateTime Agora() { return QDateTime(QDate(2026, 3, 10), QTime(14, 30, 0)); } // a Tuesday

    void SetUp() override {
        StartupFixture::SetUp();
        relogio = std::make_unique<rtl::ScopedClock>([this] { return agora; });
        Sql("insert into GER_EMPRESA (EMPRESA) values (2)");
        Sql("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (2, 1, 'OUTRA MATRIZ')");
        Sql("update GER_REVENDA set NOME_FANTASIA = 'MATRIZ' where EMPRESA = 1 and REVENDA = 1");
        Sql("update GER_REVENDA set NOME_FANTASIA = 'FILIAL' where EMPRESA = 1 and REVENDA = 2");
        Sql("insert into GER_GRUPO (GRUPO, DES_GRUPO) values (1, 'VENDAS')");
        Sql("insert into GER_GRUPO (GRUPO, DES_GRUPO) values (2, 'OFICINA')");
        Sql("update GER_USUARIO set NOME = 'Ana Lima', GRUPO = 1 where USUARIO = 1");
        Usuario(2, "BRUNO", "x");
        Sql("update GER_USUARIO set NOME = 'Bruno Reis', GRUPO = 1, IP = '10.0.0.9', RECEBE_ACAO_CORRETIVA = 'S' "
            "where USUARIO = 2");
        Sql("update GER_USUARIO_REVENDA set REVENDA = 2 where USUARIO = 2");
        Usuario(3, "CAIO", "x");
        Sql("update GER_USUARIO set NOME = 'Caio Dias', GRUPO = 2, ATIVO = 'N' where USUARIO = 3");
        Sql("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA) values (3, 1, 2)");
        Sql("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 342)");
        aplicacao->SetUsuario(1);
        aplicacao->SetGrupoUsu(1);
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        aplicacao->SetDataProcessamento(rtl::FromQDate(Agora().date()));
        aplicacao->SetNomeEmpresa("AUTO SUL");
        aplicacao->SetRazaoSocial("AUTO SUL LTDA");
        aplicacao->SetNomeUsuario("Ana Lima");
        geral->DescartaPermissoes();
        dialogs->clear();
    }
    void TearDown() override {
        relogio.reset();
        StartupFixture::TearDown();
    }

    // A message row as another program would have written it.
    void Mensagem(const QDateTime& quando, int origem, int destino, const QString& assunto, const QString& texto,
                  const QString& situacao = "N", const QString& situacaoOrigem = {}) {
        Sql(QString("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, "
                    "SITUACAO, SITUACAO_ORIGEM) values ('%1', %2, %3, '%4', '%5', '%6', %7)")
                .arg(quando.toString("yyyy-MM-dd hh:mm:ss"))
                .arg(origem)
                .arg(destino)
                .arg(assunto, texto, situacao,
                     situacaoOrigem.isEmpty() ? QString("null") : "'" + situacaoOrigem + "'"));
    }
    // "SITUACAO/SITUACAO_ORIGEM" of the row with the subject.
    QString Estado(const QString& assunto) {
        return Texto("select SITUACAO || '/' || coalesce(SITUACAO_ORIGEM, '') from GER_MENSAGEM where ASSUNTO = '" +
                     assunto + "'");
    }

    QDateTime agora = Agora();
    std::unique_ptr<rtl::ScopedClock> relogio;
};
