/*
 * Checks the database opened through TestDatabase against fixed expectations by reading Firebird's
 * system tables through Qt SQL. Each test gets its own fixture connection. Helpers read the
 * inventory file, the first column of a query, and the ordered segments of each index. Each test
 * gathers every mismatch into one list and reports it in a single expectation, so one run shows
 * all problems at once. The tests cover table presence and keys, row and key widths against engine
 * limits, widths of enciphered columns, and columns used beyond the table descriptions.
 */
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

#include "tests/support/test_database.h"

using testsupport::TestDatabase;

namespace {

// One inventory line. Key order matters because it is compared with index segments listed in
// position order.
struct ExpectedTable {
    QString name;
    QStringList key;  // empty: the table has no key
    QString kind;     // "primary", "unique" or "none"
};

// tests/schema/expected_tables.txt: "TABLE | KEY,COLUMNS | primary|unique|none", one table a line.
QList<ExpectedTable> expectedTables() {
    // TEST_SOURCE_DIR is pasted as a string-literal prefix, so it must be a compile-time string
    // macro. A file that cannot be opened yields an empty list, and the first test's count check
    // turns that into a failure.
    QFile f(QStringLiteral(TEST_SOURCE_DIR "/expected_tables.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QList<ExpectedTable> out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank lines and lines starting with # are skipped. A line without exactly three
        // |-separated fields is dropped silently, so only the count assertion catches a malformed
        // line.
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList parts = line.split(u'|');
        if (parts.size() != 3) continue;
        ExpectedTable t{parts[0].trimmed(), {}, parts[2].trimmed()};
        const QString key = parts[1].trimmed();
        // A key of "-" leaves the list empty; otherwise "A,B" becomes ["A","B"]. The parts are not
        // trimmed, so key columns must be written without spaces after the commas to match segment
        // names.
        if (key != QStringLiteral("-")) t.key = key.split(u',');
        out << t;
    }
    return out;
}

// Returns the first column of each row as trimmed strings. A failing query records a non-fatal
// failure with the SQL and error text and returns an empty list, so the caller carries on with
// nothing.
QStringList column(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    QStringList out;
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return out;
    }
    while (q.next()) out << q.value(0).toString().trimmed();
    return out;
}

// Index segments in order, by index name.
QMap<QString, QStringList> indexSegments(QSqlDatabase& db) {
    QMap<QString, QStringList> out;
    QSqlQuery q(db);
    // Ordering by index name and then field position makes each list the key's columns in key
    // order, which is the form ExpectedTable::key is compared against. The names are trimmed
    // because the catalogue returns them padded.
    EXPECT_TRUE(q.exec("select trim(rdb$index_name), trim(rdb$field_name) from rdb$index_segments "
                       "order by rdb$index_name, rdb$field_position"));
    while (q.next()) out[q.value(0).toString()] << q.value(1).toString();
    return out;
}

// db_ is declared before c_, so the database exists before the member initializer opens the
// connection on it.
class SchemaCatalogue : public ::testing::Test {
protected:
    TestDatabase db_;
    QSqlDatabase c_ = db_.open(QStringLiteral("catalogue"));
};

}  // namespace

// The inventory of the design is the contract: every table with its key, and no table outside it.
TEST_F(SchemaCatalogue, EveryInventoryTableExistsWithItsKeyAndNoOther) {
    const QList<ExpectedTable> expected = expectedTables();
    // Any count other than 303 stops the test before any comparison, so an unreadable file (an
    // empty list) or dropped lines cannot pass as a short inventory.
    ASSERT_EQ(expected.size(), 303) << "expected_tables.txt could not be read completely";

    // User tables only: the flag filter drops system relations and the null view BLR drops views.
    const QStringList tables = column(c_, "select trim(rdb$relation_name) from rdb$relations "
                                          "where rdb$system_flag = 0 and rdb$view_blr is null");
    const QMap<QString, QStringList> segments = indexSegments(c_);
    QMap<QString, QString> primaryIndex;  // table -> index of its primary key
    {
        QSqlQuery q(c_);
        // A table with no PRIMARY KEY constraint is absent from this map.
        ASSERT_TRUE(q.exec("select trim(rdb$relation_name), trim(rdb$index_name) from rdb$relation_constraints "
                           "where rdb$constraint_type = 'PRIMARY KEY'"));
        while (q.next()) primaryIndex[q.value(0).toString()] = q.value(1).toString();
    }
    QMap<QString, QList<QStringList>> uniqueIndexes;
    {
        QSqlQuery q(c_);
        // Collects, per table, the ordered column lists of its unique indexes. coalesce makes a
        // null system flag count as a user index.
        ASSERT_TRUE(q.exec("select trim(rdb$relation_name), trim(rdb$index_name) from rdb$indices "
                           "where rdb$unique_flag = 1 and coalesce(rdb$system_flag, 0) = 0"));
        while (q.next()) uniqueIndexes[q.value(0).toString()] << segments.value(q.value(1).toString());
    }

    QStringList problems;
    QSet<QString> expectedNames;
    for (const ExpectedTable& t : expected) {
        expectedNames << t.name;
        // A missing table skips the key checks, which would only add noise.
        if (!tables.contains(t.name)) {
            problems << t.name + ": missing";
            continue;
        }
        // For a table without a primary key, value() gives an empty index name and then an empty
        // segment list, so pk is empty rather than an error.
        const QStringList pk = segments.value(primaryIndex.value(t.name));
        if (t.kind == QStringLiteral("primary") && pk != t.key)
            problems << t.name + ": primary key (" + pk.join(u',') + ") instead of (" + t.key.join(u',') + ")";
        // Example: a line "T | A,B | unique" passes only if some unique index on T has the
        // segments exactly [A,B] in that order. An index on [B,A] does not match.
        if (t.kind == QStringLiteral("unique") && !uniqueIndexes.value(t.name).contains(t.key))
            problems << t.name + ": no unique index on (" + t.key.join(u',') + ")";
        // Tables listed as unique or none must carry no primary key at all.
        if (t.kind != QStringLiteral("primary") && !pk.isEmpty())
            problems << t.name + ": unexpected primary key (" + pk.join(u',') + ")";
    }
    // Checks the other direction: a user table absent from the file is reported, so the inventory
    // must name every table.
    for (const QString& t : tables)
        if (!expectedNames.contains(t)) problems << t + ": not in the inventory";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// Firebird refuses a row above 64 KB and a key above a quarter of the page; the widths chosen must leave
// every table inside both, and no column may be CHAR (the driver pads CHAR to four bytes a character).
TEST_F(SchemaCatalogue, RowsAndKeysFitTheEngineLimitsAndNoColumnIsChar) {
    QSqlQuery q(c_);
    ASSERT_TRUE(q.exec("select mon$page_size from mon$database"));
    ASSERT_TRUE(q.next());
    // The key limit is a quarter of the page size. For example, an 8192-byte page allows index
    // keys of up to 2048 bytes.
    const int keyLimit = q.value(0).toInt() / 4;

    // Bytes a column takes in a row: VARCHAR adds its 2-byte length; a blob is an 8-byte id.
    const char* widthSql =
        "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
        "       case when f.rdb$field_type = 37 then f.rdb$field_length + 2 "
        "            when f.rdb$field_type = 261 then 8 else f.rdb$field_length end "
        "  from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "  join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
        " where r.rdb$system_flag = 0";
    ASSERT_TRUE(q.exec(widthSql)) << q.lastError().text().toStdString();
    QMap<QString, int> rowBytes;
    QMap<QString, int> columnBytes;  // "TABLE.COLUMN" -> bytes
    QStringList problems;
    while (q.next()) {
        const QString table = q.value(0).toString();
        const QString col = q.value(1).toString();
        // A type-14 column is reported as CHAR, and its width still counts toward its row.
        if (q.value(2).toInt() == 14) problems << table + "." + col + ": CHAR column";
        // A row's width is the plain sum of its columns. For example, a VARCHAR with a field
        // length of 400 plus one blob adds 402 + 8 = 410 bytes.
        rowBytes[table] += q.value(3).toInt();
        columnBytes[table + "." + col] = q.value(3).toInt();
    }
    // Requires widths for more than 300 tables, so a query that quietly returns few rows cannot
    // pass.
    ASSERT_GT(rowBytes.size(), 300);
    for (auto it = rowBytes.cbegin(); it != rowBytes.cend(); ++it)
        if (it.value() > 65535) problems << it.key() + QStringLiteral(": row of %1 bytes").arg(it.value());

    // One row per column of each user index, joined to the index's table so the column's width can
    // be looked up.
    ASSERT_TRUE(q.exec("select trim(i.rdb$relation_name), trim(i.rdb$index_name), trim(s.rdb$field_name) "
                       "  from rdb$indices i join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                       " where coalesce(i.rdb$system_flag, 0) = 0"));
    QMap<QString, int> keyBytes;
    while (q.next()) keyBytes[q.value(1).toString()] += columnBytes.value(q.value(0).toString() + "." + q.value(2).toString());
    // Refuses an empty result, so the limit check cannot pass with no indexes to check.
    ASSERT_FALSE(keyBytes.isEmpty());
    for (auto it = keyBytes.cbegin(); it != keyBytes.cend(); ++it)
        if (it.value() > keyLimit) problems << it.key() + QStringLiteral(": key of %1 bytes").arg(it.value());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// Stored secrets are enciphered as "v1:" + base64(12-byte nonce + ciphertext + 16-byte tag); a narrower
// column would cut the text and lose the secret. Typed secrets are bounded by their form boxes, at up to
// four UTF-8 bytes a character; the private key is ASCII text.
TEST_F(SchemaCatalogue, EncipheredColumnsHoldTheCiphertextOfTheirLongestSecret) {
    // plainBytes is the largest plaintext in bytes: four times the form box's characters, or a
    // fixed byte count for the ASCII key.
    struct Secret {
        const char* table;
        const char* column;
        int plainBytes;
    };
    const Secret secrets[] = {
        {"GER_USUARIO", "SENHA", 4 * 50},
        {"GER_USUARIO", "NFE_SERVICO_SENHA_ACESSO", 4 * 50},
        {"GER_REVENDA", "SENHA_EMAIL", 4 * 20},
        {"GER_REVENDA", "NFE_SENHA_EMAIL", 4 * 50},
        {"GER_REVENDA", "NFS_SENHA_EMAIL", 4 * 50},
        {"GER_REVENDA", "PASSWORD_CERTIFICADO", 4 * 50},
        {"GER_REVENDA", "SENHA_SMS", 4 * 50},
        {"GER_REVENDA", "SENHA_NFSE", 4 * 50},
        {"GER_REVENDA", "SENHA_LOJA_ICARROS", 4 * 100},
        {"GER_REVENDA", "SENHA_LOJA_ICARROS_FINANCEIRA", 4 * 100},
        {"GER_REVENDA", "SENHA_ACESSO_CHECKAUTO", 4 * 50},
        {"FAT_VENDEDOR", "SENHA_RAMAL", 4 * 20},
        {"GER_DADOS_PAF_ECF", "CHAVE_PRIVADA", 1800},
    };
    for (const Secret& s : secrets) {
        QSqlQuery q(c_);
        ASSERT_TRUE(q.exec(QStringLiteral("select f.rdb$character_length from rdb$relation_fields rf "
                                          "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                          "where rf.rdb$relation_name = '%1' and rf.rdb$field_name = '%2'")
                               .arg(QLatin1String(s.table), QLatin1String(s.column))));
        // No row means the table or column does not exist. The assertion stops the loop at the
        // first such secret.
        ASSERT_TRUE(q.next()) << s.table << "." << s.column << " is missing";
        // (n + 2) / 3 rounds the nonce, text and tag bytes up to whole 3-byte groups, each of
        // which becomes 4 base64 characters, and the 3 adds "v1:". Example: 200 bytes gives 12 +
        // 200 + 16 = 228, then 230 / 3 = 76 groups, 304 characters, 307 in all.
        const int cipherChars = 3 + 4 * ((12 + s.plainBytes + 16 + 2) / 3);
        // Compares the column's length in characters; the base64 text and the prefix are one byte
        // per character.
        EXPECT_GE(q.value(0).toInt(), cipherChars) << s.table << "." << s.column;
    }
}

// Columns that statements use beyond the tables' own descriptions, and the optional columns the programs
// probe for: all of them are part of the base schema.
TEST_F(SchemaCatalogue, ColumnsUsedOutsideTheTableDescriptionsExist) {
    // Covers every relation, system ones included, which is harmless since only the required names
    // are looked up.
    const QStringList columns = column(
        c_, "select trim(rdb$relation_name) || '.' || trim(rdb$field_name) from rdb$relation_fields");
    const char* required[] = {
        "GER_REVENDA.SERVIDOR_NFE", "GER_REVENDA.SERVIDOR_NFE_BKP", "GER_REVENDA.UTILIZA_VEP",
        "GER_REVENDA.DTA_ULT_BUSCA_ICARROS_CONT", "GER_REVENDA.EH_ENCERRAMES_CONVERSAO", "GER_USUARIO.CARGO",
        "GER_USUARIO.EMAIL", "GER_USUARIO.CPF", "GER_USUARIO.NFE_SERVICO_SENHA_ACESSO", "GER_USUARIO.QTD_VISITAS_DIA",
        "GER_USUARIO.TEMPO_MAXIMO", "GER_USUARIO.RAMAL_TELEFONICO", "FAT_CLIENTE.LOGRADOURO_ENTREGA",
        "FAT_CLIENTE.CEP_COBRANCA", "FAT_CLIENTE.MUNICIPIO_ENTREGA", "FAT_CLIENTE.EMPRESA_ORIGEM",
        "FAT_CLIENTE_EMAIL.RECEBE_EMAIL_TITULOS_PAGAR", "FAT_MOVIMENTO_CAPA.NFE_RECIBO_SEFAZ",
        "FAT_MOVIMENTO_CAPA.NFE_DATA_HORA_RECIBO", "FAT_MOVIMENTO_CAPA.DPEC_DTHR_REGISTRO",
        "FAT_MOVIMENTO_CAPA.DPEC_NRO_REGISTRO", "FAT_MOVIMENTO_ITEM.VAL_CUSTO_MEDIO_SEM_ICMSRET",
        "FAT_MOVIMENTO_ITEM.CODIGO_FCI", "FAT_MOVIMENTO_ITEM.QTDE_CADA_FCI", "FIN_TITULO.NRO_CHEQUE",
        "FIN_TITULO.NUMERO_CHEQUE", "FIN_TITULO.NOSSONUMERO", "FIN_TITULO.DV_NOSSO_NUMERO",
        "FIN_TITULO.DTA_ENVIO_EMAIL_AUTOMATICO", "FAT_PESSOA_FISICA.DTA_NASCIMENTO", "FAT_PESSOA_JURIDICA.RESPONSAVEL",
        "FAT_PESSOA_JURIDICA.TELEFONE_LOCADOR", "GER_ESTADO.ORGAO_RECEPCAO_EVENTO_NFE", "FAT_VENDEDOR.SENHA_RAMAL",
        "GER_AGENDAMENTO.CORPO_MENSAGEM", "FAT_OPERACAO_CONDICAO.REINTEGRACAO_SEPARADA",
        "GER_CODIGO_TRIBUTACAO.CODIGO_CST", "PEC_PARAMETRO.TRANSACOES_NAO_MOVIMENTA", "PEC_PARAMETRO.CONSISTE_DESC_LOTE",
        "FAT_TIPO_TRANSACAO.INATIVO_CONSULTAS", "FAT_MOVIMENTO_VEICULO.PENDENTE_ICA",
        "FAT_CLIENTE.VAL_ULTIMA_COMPRA", "VEI_PAGAMENTO.CONDICAO", "VEI_PAGAMENTO.DES_PAGAMENTO",
        "VEI_FORMULA_LINHA.TIPO_TRANSACAO", "VEI_GARANTIA_BANCARIA.VEICULO",
    };
    QStringList missing;
    // contains() is an exact, case-sensitive match against the trimmed catalogue names, so each
    // entry must be spelled as the catalogue stores it.
    for (const char* c : required)
        if (!columns.contains(QLatin1String(c))) missing << QLatin1String(c);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
}
