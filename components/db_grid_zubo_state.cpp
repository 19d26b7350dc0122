// TDBGridZubo: the user's column layout in GER_USUARIO_GRID, read, replaced and deleted on the direct road
// (the grid's SQL connection) or the remote one (the remote server's provider and the proxy).

#include <algorithm>

#include "components/db_grid_zubo.h"
#include "components/remote_road.h"
#include "connection/conexao_server_client.h"
#include "platform/data/client_dataset.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace {

// Decimal text of an integer, used to splice the user number into the statements.
QString N(int v) {
    return QString::number(v);
}

// One stored row of the layout. Width and position are kept as QVariant so that a null column
// value stays distinguishable from 0.
struct LinhaLayout {
    QString campo;
    QString titulo;
    QVariant largura;
    QVariant posicao;
    bool fixo = false;
};

} // namespace

// Which road the layout statements take; false when that road lacks its connection or proxy (then the
// layout is neither read nor written).
bool TDBGridZubo::LayoutRoad(bool& remote) const {
    // The remote road needs both a technology naming it and a remote server; with either one
    // lacking, the direct road is taken even when the technology is remote.
    remote = IsRemoteRoad(Tecnologia) && RemoteServer;
    return remote ? ConexaoServerClient != nullptr : !SQLConnection.isNull();
}

// The key of a grid's layout is the user number, the upper-cased form name and the upper-cased
// object name of the grid. GravaEstado and ApagaEstado both build their delete from it, so both
// touch the same rows.
QString TDBGridZubo::ComandoApaga(const QString& form) const {
    return QStringLiteral("DELETE FROM GER_USUARIO_GRID WHERE USUARIO = ") + N(Usuario) +
           QStringLiteral(" AND NOME_UNIT = ") + rtl::QuotedStr(form.toUpper()) + QStringLiteral(" AND NOME_GRID = ") +
           rtl::QuotedStr(objectName().toUpper());
}

void TDBGridZubo::LeEstado() {
    // With GravarEstado off, nothing is read and estado_gravado is left as it was.
    if (!GravarEstado) return;
    bool remote = false;
    if (!LayoutRoad(remote)) return;
    const QString sql = QStringLiteral("SELECT * FROM GER_USUARIO_GRID WHERE USUARIO = ") + N(Usuario) +
                        QStringLiteral(" AND NOME_UNIT = ") + rtl::QuotedStr(NomeFormulario().toUpper()) +
                        QStringLiteral(" AND NOME_GRID = ") + rtl::QuotedStr(objectName().toUpper());
    dal::TDataSet* linhas = nullptr;
    if (remote) {
        fcdsDBGridZubo->Close();
        // The client data set is given the remote server's provider before each read, so the query
        // runs on the server.
        fcdsDBGridZubo->SetProvider(GridLayoutProvider(RemoteServer));
        fcdsDBGridZubo->CommandText = sql;
        fcdsDBGridZubo->Open();
        linhas = fcdsDBGridZubo;
    } else {
        sdsAAux->Close();
        sdsAAux->SetSQLConnection(SQLConnection);
        sdsAAux->SetCommandText(sql);
        sdsAAux->Open();
        linhas = sdsAAux;
    }
    QList<LinhaLayout> layout;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        layout << LinhaLayout{linhas->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString(),
                              linhas->FieldByName(QStringLiteral("TITULO_CAMPO"))->AsString(),
                              linhas->FieldByName(QStringLiteral("LARGURA"))->Value(),
                              linhas->FieldByName(QStringLiteral("POSICAO"))->Value(),
                              linhas->FieldByName(QStringLiteral("FIXO"))->AsString() == QLatin1String("S")};
    linhas->Close();

    // Placed in the order of their positions, so that each move leaves the columns placed before it in place
    // whatever order the rows come back in.
    std::stable_sort(layout.begin(), layout.end(), [](const LinhaLayout& a, const LinhaLayout& b) {
        // A null position sorts last, and the stable sort keeps equal positions in the order they
        // were read. For example, positions 2, null, 0 are placed 0, 2, null.
        const int pa = a.posicao.isNull() ? INT_MAX : a.posicao.toInt();
        const int pb = b.posicao.isNull() ? INT_MAX : b.posicao.toInt();
        return pa < pb;
    });
    int achadas = 0, fixas = 0;
    for (const LinhaLayout& l : layout) {
        int i = ColumnIndexOfField(l.campo);
        if (i < 0 || i >= ColumnCount()) continue; // a field the grid no longer shows
        ++achadas;
        if (l.fixo) ++fixas;
        // A blank stored title keeps the column's current title.
        if (!l.titulo.trimmed().isEmpty()) SetColumnTitle(i, l.titulo);
        if (!l.largura.isNull() && l.largura.toInt() >= 0) SetColumnWidth(i, l.largura.toInt());
        // A negative position, or one past the last column, leaves the column where it is: with 5
        // columns shown, a stored position 7 is ignored.
        if (!l.posicao.isNull() && l.posicao.toInt() >= 0 && l.posicao.toInt() < ColumnCount())
            MoveColumn(i, l.posicao.toInt());
    }
    // The indicator counts as a fixed column, so two rows flagged "S" give SetFixedCols(3). When
    // no stored field matches a shown column, the fixed columns are left alone.
    if (achadas > 0) SetFixedCols(fixas + 1);
    // Set once the read has run, even when it found no rows.
    estado_gravado = true;
}

// The layout is replaced whole, all or nothing: the delete and every insert commit together, and a failure
// leaves the layout that was stored.
void TDBGridZubo::GravaEstado() {
    const QString form = NomeFormulario();
    // A blank form name would give a key that matches no form, so nothing is written.
    if (!GravarEstado || form.trimmed().isEmpty()) return;
    bool remote = false;
    if (!LayoutRoad(remote) || ColumnCount() == 0) return; // a grid showing no columns keeps its stored layout
    QStringList comandos{ComandoApaga(form)};
    // One insert per shown column: POSICAO is its index in the order shown, and FIXO is "S" for
    // indexes below FixedCols() - 1. With FixedCols 3, columns 0 and 1 are "S". Every "[*]" is
    // removed from the stored title.
    for (int i = 0; i < ColumnCount(); ++i)
        comandos << QStringLiteral("INSERT INTO GER_USUARIO_GRID  (USUARIO, NOME_UNIT, NOME_GRID,   NOME_CAMPO, "
                                   "POSICAO, LARGURA, FIXO, TITULO_CAMPO)  VALUES (") +
                        N(Usuario) + QStringLiteral(", ") + rtl::QuotedStr(form.toUpper()) + QStringLiteral(",  ") +
                        rtl::QuotedStr(objectName().toUpper()) + QStringLiteral(",  ") +
                        rtl::QuotedStr(ColumnFieldName(i).toUpper()) + QStringLiteral(", ") + N(i) +
                        QStringLiteral(",") + N(ColumnWidth(i)) + QStringLiteral(",  ") +
                        rtl::QuotedStr(i < FixedCols() - 1 ? QStringLiteral("S") : QStringLiteral("N")) +
                        QStringLiteral(",  ") + rtl::QuotedStr(ColumnTitle(i).remove(QStringLiteral("[*]"))) +
                        QStringLiteral(")");
    RunLayoutStatements(comandos);
}

void TDBGridZubo::RunLayoutStatements(const QStringList& statements) {
    bool remote = false;
    if (!LayoutRoad(remote)) return;
    if (!remote) {
        // On the direct road every statement runs through sdsAAux inside one all-or-nothing unit
        // named "GRAVA_ESTADO_GRADE".
        dal::RunAllOrNothing(SQLConnection.data(), QStringLiteral("GRAVA_ESTADO_GRADE"), [&] {
            for (const QString& s : statements) {
                sdsAAux->Close();
                sdsAAux->SetSQLConnection(SQLConnection);
                sdsAAux->SetCommandText(s);
                sdsAAux->ExecSQL();
            }
        });
        return;
    }
    cnx::TdmConexaoServerClient* proxy = ConexaoServerClient;
    RunInRemoteTransaction(proxy, [&] {
        for (const QString& s : statements)
            if (!proxy->ExecutaDML(s, false)) {
                const QString motivo = proxy->GetMensagemErro();
                throw rtl::EDatabaseError(QStringLiteral("Erro ao executar DML.") +
                                          (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo));
            }
    });
}

// Unlike GravaEstado, this ignores GravarEstado and runs a single delete outside any transaction.
// A failure on either road reaches the caller.
void TDBGridZubo::ApagaEstado() {
    bool remote = false;
    if (!LayoutRoad(remote)) return;
    const QString comando = ComandoApaga(NomeFormulario());
    if (remote) {
        if (!ConexaoServerClient->ExecutaDML(comando, false))
            throw rtl::EDatabaseError(ConexaoServerClient->GetMensagemErro());
        return;
    }
    sdsAAux->Close();
    sdsAAux->SetSQLConnection(SQLConnection);
    sdsAAux->SetCommandText(comando);
    sdsAAux->ExecSQL();
}
