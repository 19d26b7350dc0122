#pragma once

// The revision cycles of one brand, family and model: two model-year windows, the first on periodic table 10
// (a realised revision restarts the schedule) and the second on table 20 (it does not), revision types 1 and 2
// ("S", time and kilometres), 3 ("N", time from the sale) and 4 ("S", kilometres only). The session's processing
// date is 15/06/2024. Vehicles, contacts and work orders are added by each test.

#include <QSqlQuery>

#include "platform/data/sql_connection.h"
#include "platform/rtl/date_time.h"
#include "tests/data/functions/fixture.h"

class PeriodicosFixture : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 6, 15));
        Executa(
            {"insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA, TIPO_FAMILIA) values (1, 'FAM1', 'MARCA1', 'UTIL')",
             "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, 'MOD1', 'Modelo 1', 'FAM1')",
             "insert into OFI_CICLO_MODELO (ID, DES_FAMILIA, MARCA, MODELO) values (1, 'FAMILIA UM', 'MARCA1', 'MOD1')",
             "insert into OFI_CICLO_MODELO_ANO (ID, ID_CICLO_MODELO, ID_PERIODICO, ANO_INI, ANO_FIM) values (1, 1, 10, "
             "2020, 2022)",
             "insert into OFI_CICLO_MODELO_ANO (ID, ID_CICLO_MODELO, ID_PERIODICO, ANO_INI, ANO_FIM, DTA_VENDA_INI) "
             "values (2, 1, 20, 2023, 2025, '2023-01-01')",
             "insert into OFI_CICLO_TAB_PERIODICOS (ID, REVISAO_RESETA_DATA) values (10, 'S')",
             "insert into OFI_CICLO_TAB_PERIODICOS (ID, REVISAO_RESETA_DATA) values (20, 'N')",
             "insert into OFI_REVISAO_SERVICO values (1, 'S', 'Primeira revisão')",
             "insert into OFI_REVISAO_SERVICO values (2, 'S', 'Segunda revisão')",
             "insert into OFI_REVISAO_SERVICO values (3, 'N', 'Garantia')",
             "insert into OFI_REVISAO_SERVICO values (4, 'S', 'Óleo')", Item(101, 10, 10000, "12", "REV10", 1),
             Item(102, 10, 20000, "24", "REV20", 2), Item(103, 10, 30000, "36", "GAR", 3),
             Item(104, 10, 5000, "null", "OLEO", 4), Item(201, 20, 10000, "12", "REV10", 1),
             Item(203, 20, 30000, "36", "GAR", 3),
             "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, 77, 'REV10')",
             "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, 78, 'OLEO')"});
    }

    static QString Item(int id, int tabela, int km, const char* meses, const char* maoDeObra, int tipo) {
        return QString("insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID, GRUPO_MANUTENCAO, ID_CICLO_TAB_PERIODICO, KM, "
                       "MAODEOBRA, QTD_MESES, TIPO_REVISAO_SERVICO) values (%1, '2', %2, %3, '%4', %5, %6)")
            .arg(id)
            .arg(tabela)
            .arg(km)
            .arg(maoDeObra)
            .arg(meses)
            .arg(tipo);
    }
    // A followed vehicle of model MOD1 (venda: a date text or "null").
    void Veiculo(const QString& chassi, int anoModelo, const QString& venda, int kmMedia,
                 const QString& tipo = "null") {
        Executa({QString("insert into OFI_FICHA_SEGUIMENTO (CHASSI, EMPRESA, REVENDA, MODELO, ANO_MODELO, DTA_VENDA, "
                         "KM_MEDIA, TIPO_PERIODICO) values ('%1', 1, 1, 'MOD1', %2, %3, %4, %5)")
                     .arg(QString(chassi).replace("'", "''"))
                     .arg(anoModelo)
                     .arg(venda == "null" ? venda : "'" + venda + "'")
                     .arg(kmMedia)
                     .arg(tipo == "null" ? tipo : "'" + tipo + "'")});
    }
    // A contact of the chassis for the revision type, its work order and the labour service it executed.
    void Revisao(int contato, const QString& chassi, int tipo, const QString& emissao, int km, int servico) {
        Executa(
            {QString("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI, TIPO_REVISAO_SERVICO) values (1, "
                     "1, %1, '%2', %3)")
                 .arg(contato)
                 .arg(chassi)
                 .arg(tipo),
             QString("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, KILOMETRAGEM, "
                     "SITUACAO_OS) values (1, 1, %1, %2, '%3', %4, 1)")
                 .arg(contato + 1000)
                 .arg(contato)
                 .arg(emissao)
                 .arg(km),
             QString("insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SERVICO, CONTATO, SITUACAO) values (1, 1, "
                     "%1, %2, %3, 'N')")
                 .arg(contato + 1000)
                 .arg(servico)
                 .arg(contato)});
    }
    // A schedule row as it stands before a run (with its type's months).
    void Linha(const QString& chassi, int tipo, int km, const QString& status, const QString& prevista,
               const QString& lcto, int contato = 0) {
        static const char* const meses[] = {"null", "12", "24", "36", "null"};
        Executa(
            {QString("insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, QTD_MESES, KILOMETRAGEM, STATUS, "
                     "DTA_PREVISTA, TIPO_LCTO, EMPRESA_CONTATO, REVENDA_CONTATO, CONTATO) values ('%1', %2, %9, %3, "
                     "'%4', '%5', '%6', %7, %7, %8)")
                 .arg(chassi)
                 .arg(tipo)
                 .arg(km)
                 .arg(status, prevista, lcto)
                 .arg(contato ? "1" : "null")
                 .arg(contato ? QString::number(contato) : "null")
                 .arg(meses[tipo])});
    }

    // The schedule of a chassis, one "type status km due-date [contact]" per row, by type.
    QStringList Agenda(const QString& chassi) {
        QStringList linhas;
        QSqlQuery q(conexao->SQLConnection->Database());
        q.prepare("select TIPO_REVISAO, STATUS, KILOMETRAGEM, DTA_PREVISTA, CONTATO from OFI_FICHA_PERIODICOS where "
                  "CHASSI = ? order by TIPO_REVISAO");
        q.addBindValue(chassi);
        q.exec();
        while (q.next()) {
            QString l = QString("%1 %2 %3 %4")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toString())
                            .arg(q.value(2).isNull() ? "-" : q.value(2).toString())
                            .arg(q.value(3).isNull() ? "-" : q.value(3).toDate().toString("yyyy-MM-dd"));
            if (!q.value(4).isNull()) l += " c" + q.value(4).toString();
            linhas << l;
        }
        return linhas;
    }
    // One column of the follow-up record, as text ("-" for null; dates as yyyy-MM-dd).
    QString Ficha(const QString& chassi, const QString& coluna) {
        QSqlQuery q(conexao->SQLConnection->Database());
        q.prepare("select " + coluna + " from OFI_FICHA_SEGUIMENTO where CHASSI = ?");
        q.addBindValue(chassi);
        q.exec();
        if (!q.next() || q.value(0).isNull()) return "-";
        if (q.value(0).metaType().id() == QMetaType::QDateTime) return q.value(0).toDate().toString("yyyy-MM-dd");
        return q.value(0).toString();
    }

    // A trigger that refuses the given statement kind on OFI_FICHA_PERIODICOS when the condition holds.
    void Recusa(const QString& nome, const QString& quando, const QString& condicao) {
        Executa({"create or alter exception TST_RECUSA 'Recusado pelo teste'",
                 QString("create or alter trigger %1 for OFI_FICHA_PERIODICOS active before %2 position 0 as begin if "
                         "(%3) then exception TST_RECUSA; end")
                     .arg(nome, quando, condicao)});
    }

    // The scope run or the chassis run as a screen calls them.
    void Calcula(const QString& chassi, int km = 0, bool recalcular = false, bool atualizarRealizados = false,
                 const QString& marca = "", const QString& familia = "", const QString& modelo = "",
                 const QString& tabela = "") {
        Funcoes().CalculaPeriodicos(conexao->SQLConnection, chassi, km, false, marca, familia, modelo, tabela,
                                    recalcular, atualizarRealizados);
    }
};
