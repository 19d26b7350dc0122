// Grid layouts of the general client module (the user's column titles, widths, order and frozen columns of a
// screen's grid, kept in GER_USUARIO_GRID) and the ";"-separated text export of what a grid shows.
#include <QElapsedTimer>

#include "components/db_grid_zubo.h"
#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/ansi_text.h"

using namespace dal;

namespace {

const QString kMarcaOrdem = QStringLiteral("[*]");

// Events are let through at most this often while the export writes its lines.
constexpr qint64 kIntervaloMensagensMs = 20;

// A value of the export file: one holding ";", a double quote or a line break goes between double quotes with
// its quotes doubled, so that it stays one column of one line; any other is written as it is.
QString ValorExportado(const QString& valor) {
    if (!valor.contains(QLatin1Char(';')) && !valor.contains(QLatin1Char('"')) && !valor.contains(QLatin1Char('\n')) &&
        !valor.contains(QLatin1Char('\r')))
        return valor;
    QString v = valor;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

std::function<bool(QString&)> TdmGeral::EscolheArquivoExportacao;

// --- layouts ----------------------------------------------------------------------------------------------

void TdmGeral::DescartaLeGrid() {
    delete cdsPvLeGrid;
    cdsPvLeGrid = nullptr;
}

void TdmGeral::LeGrid(const QString& NomeUnit, TDBGridZubo* XGrid) {
    const QString unit = NomeUnit.toUpper();
    if (!cdsPvLeGrid || sPvNomeUnitAnt != unit) {
        sPvNomeUnitAnt = unit;
        DescartaLeGrid();
        const TQueryResult linhas = conexao_->SQLConnection->Query(
            QStringLiteral("select NOME_CAMPO, NOME_GRID, TITULO_CAMPO, LARGURA, POSICAO, FIXO  from GER_USUARIO_GRID "
                           " where USUARIO = :USUARIO   and NOME_UNIT = :NOME_UNIT"),
            NamedParams({{"USUARIO", Aplicacao->Usuario()}, {"NOME_UNIT", unit}}));
        auto* cache = new TClientDataSet(this, QStringLiteral("cdsPvLeGrid"));
        cache->SetData(TDataPacket{linhas.Fields, linhas.Rows});
        cdsPvLeGrid = cache;
    }
    const QString grade = XGrid->objectName().toUpper();
    const TField* campo = cdsPvLeGrid->FindField(QStringLiteral("NOME_CAMPO"));
    int fixos = 0;
    for (cdsPvLeGrid->First(); campo && !cdsPvLeGrid->Eof(); cdsPvLeGrid->Next()) {
        if (cdsPvLeGrid->FieldByName(QStringLiteral("NOME_GRID"))->AsString() != grade) continue;
        const QString titulo = cdsPvLeGrid->FieldByName(QStringLiteral("TITULO_CAMPO"))->AsString();
        const int largura = cdsPvLeGrid->FieldByName(QStringLiteral("LARGURA"))->AsInteger();
        const int posicao = cdsPvLeGrid->FieldByName(QStringLiteral("POSICAO"))->AsInteger();
        const int colunas = XGrid->ColumnCount();
        for (int i = 0; i < colunas; ++i) {
            if (XGrid->ColumnFieldName(i).toUpper() != campo->AsString()) continue;
            if (!titulo.trimmed().isEmpty()) XGrid->SetColumnTitle(i, titulo);
            XGrid->SetColumnWidth(i, largura);
            if (posicao < colunas) XGrid->MoveColumn(i, posicao);
        }
        if (cdsPvLeGrid->FieldByName(QStringLiteral("FIXO"))->AsString() == QLatin1String("S")) ++fixos;
    }
    if (fixos > 0) XGrid->SetFixedCols(fixos + 1);
}

// Deletes the layout through sdsAAux; a failure is reported in the error dialog and log, and answers false.
bool TdmGeral::ApagaGrid(const QString& NomeUnit, TDBGridZubo* XGrid) {
    sdsAAux->Params().Clear();
    sdsAAux->Params().CreateParam(ftInteger, QStringLiteral("USUARIO"))->SetValue(Aplicacao->Usuario());
    sdsAAux->Params().CreateParam(ftString, QStringLiteral("NOME_UNIT"))->SetValue(NomeUnit.toUpper());
    sdsAAux->Params().CreateParam(ftString, QStringLiteral("NOME_GRID"))->SetValue(XGrid->objectName().toUpper());
    sdsAAux->CommandText = QStringLiteral("DELETE FROM GER_USUARIO_GRID  WHERE USUARIO = :USUARIO   AND NOME_UNIT = "
                                          ":NOME_UNIT    AND NOME_GRID = :NOME_GRID ");
    try {
        sdsAAux->ExecSQL();
        sdsAAux->Params().Clear();
        return true;
    } catch (const rtl::Exception& e) {
        sdsAAux->Params().Clear();
        MensagemErro(objectName(), QStringLiteral("Erro ao apagar configuração da grade."), sdsAAux->CommandText,
                     e.Message, Aplicacao->Usuario(), Aplicacao->Empresa(), Aplicacao->Revenda(),
                     Aplicacao->DataHora(false, true));
        return false;
    }
}

void TdmGeral::RemoveGrid(const QString& NomeUnit, TDBGridZubo* XGrid) {
    DescartaLeGrid();
    ApagaGrid(NomeUnit, XGrid);
}

// The delete and the inserts run in one transaction, so a layout is replaced whole or kept; a column whose
// insert fails is left out. Losing the connection on the way ends the save with its error, the old layout kept.
void TdmGeral::SalvaGrid(const QString& NomeUnit, TDBGridZubo* XGrid) {
    DescartaLeGrid();
    if (NomeUnit.trimmed().isEmpty()) return;
    TSQLConnection* conexao = conexao_->SQLConnection;
    if (!conexao->Connected()) conexao->Open();
    const int fixos = XGrid->FixedCols();
    RunInTransaction(conexao, [&] {
        if (!ApagaGrid(NomeUnit, XGrid)) return;
        sdsAAux->CommandText =
            QStringLiteral("INSERT INTO GER_USUARIO_GRID  (USUARIO, NOME_UNIT, NOME_GRID,   NOME_CAMPO, POSICAO, "
                           "LARGURA, FIXO, TITULO_CAMPO)  VALUES (:USUARIO, :NOME_UNIT, :NOME_GRID, :NOME_CAMPO, "
                           ":POSICAO, :LARGURA, :FIXO, :TITULO_CAMPO)");
        for (int i = 0; i < XGrid->ColumnCount(); ++i) {
            if (!conexao->InTransaction()) DatabaseError(QStringLiteral("No transaction is active"));
            TParams& p = sdsAAux->Params();
            p.Clear();
            p.CreateParam(ftInteger, QStringLiteral("USUARIO"))->SetValue(Aplicacao->Usuario());
            p.CreateParam(ftString, QStringLiteral("NOME_UNIT"))->SetValue(NomeUnit.toUpper());
            p.CreateParam(ftString, QStringLiteral("NOME_GRID"))->SetValue(XGrid->objectName().toUpper());
            p.CreateParam(ftString, QStringLiteral("NOME_CAMPO"))->SetValue(XGrid->ColumnFieldName(i).toUpper());
            p.CreateParam(ftInteger, QStringLiteral("POSICAO"))->SetValue(i);
            p.CreateParam(ftInteger, QStringLiteral("LARGURA"))->SetValue(XGrid->ColumnWidth(i));
            p.CreateParam(ftString, QStringLiteral("FIXO"))
                ->SetValue(i <= fixos - 2 ? QStringLiteral("S") : QStringLiteral("N"));
            p.CreateParam(ftString, QStringLiteral("TITULO_CAMPO"))
                ->SetValue(XGrid->ColumnTitle(i).remove(kMarcaOrdem));
            try {
                sdsAAux->ExecSQL();
            } catch (const rtl::Exception&) {
                // The column is left out, unless the transaction went with the connection.
                if (!conexao->InTransaction()) throw;
            }
        }
    });
    sdsAAux->Params().Clear();
    sdsAAux->Close();
}

// --- text export ------------------------------------------------------------------------------------------

void TdmGeral::GeraTexto(TDBGridZubo* grdAux, const QString& PArquivo) {
    GeraTexto(grdAux, PArquivo, Aplicacao->DirArquivosExportacao());
}

// The folder and the name are joined as they stand (the folder ends with its separator); without a folder the
// export file picker asks. The file is written aside and put in place only when complete.
void TdmGeral::GeraTexto(TDBGridZubo* grdAux, const QString& PArquivo, const QString& PDiretorio) {
    const QString diretorio = PDiretorio == Aplicacao->DirArquivos() ? Aplicacao->DirArquivosExportacao() : PDiretorio;
    QString arquivo;
    if (!diretorio.isEmpty()) {
        arquivo = diretorio + PArquivo + QStringLiteral(".txt");
    } else if (EscolheArquivoExportacao) {
        QString escolhido;
        if (EscolheArquivoExportacao(escolhido)) arquivo = escolhido;
    }
    if (arquivo.isEmpty()) {
        ui::DefaultCursor();
        ui::Dialogs().messageDlg(QStringLiteral("Campo requerido não informado. [%1]")
                                     .arg(QStringLiteral("Diretorio/Nome do arquivo de exportação")),
                                 ui::MsgType::Warning, ui::mbOK);
        return;
    }
    os::PendingFile saida(arquivo);
    TAnsiText ansi;
    const QString fimLinha = QStringLiteral("\r\n");
    const int colunas = grdAux->ColumnCount();
    QString linha;
    for (int i = 0; i < colunas; ++i)
        linha += ValorExportado(grdAux->ColumnTitle(i)) + QLatin1Char(';');
    QByteArray bloco = ansi(linha + fimLinha);
    auto escreve = [&] {
        saida.write(bloco);
        bloco.clear();
    };
    TDataSet* ds = grdAux->DataSet();
    if (ds && ds->Active()) {
        QList<TField*> campos;
        for (int i = 0; i < colunas; ++i)
            campos << ds->FieldByName(grdAux->ColumnFieldName(i));
        QElapsedTimer relogio;
        relogio.start();
        ds->DisableControls();
        try {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                linha.clear();
                for (const TField* f : campos)
                    linha += ValorExportado(f->AsString()) + QLatin1Char(';');
                linha += fimLinha;
                bloco += ansi(linha);
                if (bloco.size() >= 1 << 20) escreve();
                if (relogio.elapsed() >= kIntervaloMensagensMs) {
                    ui::ProcessMessages();
                    relogio.restart();
                }
            }
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
    }
    escreve();
    saida.publish(os::ExistingFile::Replace);
    ui::Dialogs().messageDlg(QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo), ui::MsgType::Information,
                             ui::mbOK);
}
