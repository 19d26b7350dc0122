#pragma once

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "platform/data/client_dataset.h"
#include "platform/data/provider.h"
#include "platform/data/sql_dataset.h"
#include "tests/support/sql_connection_test.h"

// An embedded Firebird database with one small table, a connection, a SQL data set, its provider and a
// client data set bound to it; the DML statements the connection runs are collected in Statements.
class FirebirdFixture : public testsupport::SqlConnectionTest {
public:
    static void SetUpTestSuite() {
        db_ = std::make_unique<testsupport::TestDatabase>(testsupport::TestDatabase::Content::Empty);
        db_->isql("create table GER_TESTE (ID integer not null primary key, NOME varchar(10), VALOR numeric(15,2), "
                  "DTA timestamp, OBS blob sub_type text, SITUACAO varchar(1));\n"
                  "create table GER_TESTE2 (ID integer not null, NOME varchar(10));\n"
                  "create table GER_FAIXA (ID integer not null primary key, V152 numeric(15,2), V154 numeric(15,4), "
                  "V182 numeric(18,2), V184 numeric(18,4), INTEIRO integer, CURTO smallint, GRANDE bigint, "
                  "FATOR double precision, QTD integer default 0 not null, V153 numeric(15,3), V93 numeric(9,3));\n");
    }

protected:
    void SetUp() override {
        SqlConnectionTest::SetUp();
        conn->ExecuteDirect("delete from GER_TESTE");
        conn->ExecuteDirect("delete from GER_TESTE2");
        conn->ExecuteDirect("delete from GER_FAIXA");
        conn->ExecuteDirect("insert into GER_TESTE (ID, NOME, VALOR, DTA, OBS, SITUACAO) values (1, 'um', 10.5, null, "
                            "'texto ção', 'N')");
        conn->ExecuteDirect("insert into GER_TESTE (ID, NOME, VALOR, SITUACAO) values (2, 'dois', 20, 'C')");
        conn->ExecuteDirect("insert into GER_TESTE (ID, NOME, VALOR, SITUACAO) values (3, 'tres', 30, 'N')");
        sds = new dal::TSQLDataSet(&owner, "sdsTeste");
        sds->SetSQLConnection(conn.get());
        sds->SetCommandText("select * from GER_TESTE order by ID");
        dsp = new dal::TDataSetProvider(&owner, "dspTeste", sds);
        cds = new dal::TClientDataSet(&owner, "cdsTeste");
        cds->SetProvider(dsp);
        conn->AddTraceListener([this](const QString& s) {
            const QString head = s.left(6).toLower();
            if (head == "insert" || head == "update" || head == "delete") Statements << s;
        });
    }

    // First column of the first row of a query, through a second data set.
    QVariant Scalar(const QString& sql) {
        dal::TSQLDataSet q;
        q.SetSQLConnection(conn.get());
        q.SetCommandText(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields()[0]->Value();
    }

    QObject owner;
    dal::TSQLDataSet* sds = nullptr;
    dal::TDataSetProvider* dsp = nullptr;
    dal::TClientDataSet* cds = nullptr;
    QStringList Statements;
};

// An in-memory client data set (ID integer, NOME text, VALOR float) with the given rows, change log empty.
std::unique_ptr<dal::TClientDataSet> MemoryDataSet(const QList<QVariantList>& rows);
QList<int> Ids(dal::TDataSet& ds); // the ID column of the visible records, in order
