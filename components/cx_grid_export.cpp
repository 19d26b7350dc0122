#include "components/cx_grid_export.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <xlsxwriter.h>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"

namespace {

[[noreturn]] void Falha(const QString& arquivo, const QString& motivo) {
    throw rtl::Exception(QStringLiteral("Não foi possível gerar a planilha [%1]: %2").arg(arquivo, motivo));
}

} // namespace

// The workbook is written under a temporary name of its own beside the target and takes the target's name only
// when complete: a failure (a full disk included) leaves no file, or the one that was there.
void ExportGridViewToExcel(const QString& AFileName, TcxGridDBTableView* AView) {
    std::unique_ptr<os::PendingFile> pendente;
    try {
        pendente = std::make_unique<os::PendingFile>(AFileName);
    } catch (const rtl::Exception& e) {
        Falha(AFileName, e.Message);
    }
    lxw_workbook* livro = workbook_new(QFile::encodeName(pendente->temporaryPath()).constData());
    if (!livro) Falha(AFileName, QStringLiteral("o arquivo não pode ser criado"));
    lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
    lxw_format* titulo = workbook_add_format(livro);
    format_set_bold(titulo);
    const QList<TcxGridDBColumn*> colunas = AView->VisibleColumns();
    for (int c = 0; c < colunas.size(); ++c) {
        const QString caption = colunas[c]->Caption.isEmpty() ? colunas[c]->FieldName : colunas[c]->Caption;
        worksheet_write_string(folha, 0, lxw_col_t(c), caption.toUtf8().constData(), titulo);
    }
    for (int r = 0; r < AView->RowCount(); ++r)
        for (int c = 0; c < colunas.size(); ++c) {
            const QString texto = AView->DisplayText(r, colunas[c]->Name());
            if (!texto.isEmpty())
                worksheet_write_string(folha, lxw_row_t(r + 1), lxw_col_t(c), texto.toUtf8().constData(), nullptr);
        }
    const lxw_error erro = workbook_close(livro);
    if (erro != LXW_NO_ERROR) Falha(AFileName, QString::fromUtf8(lxw_strerror(erro)));
    try {
        pendente->publish(os::ExistingFile::Replace);
    } catch (const rtl::Exception& e) {
        Falha(AFileName, e.Message);
    }
}

QString ExportGridToExcel(const QString& AFileName, TcxDBGridZubo* AGrid, const QString& AFileExt) {
    auto* view = qobject_cast<TcxGridDBTableView*>(AGrid->ActiveView());
    if (!view) throw rtl::Exception(QStringLiteral("Só a visão de tabela pode ser exportada para planilha."));
    const QFileInfo info(AFileName);
    const QString base =
        info.suffix().isEmpty() ? AFileName : AFileName.left(AFileName.size() - info.suffix().size() - 1);
    const QString arquivo = base + QLatin1Char('.') + AFileExt;
    ExportGridViewToExcel(arquivo, view);
    return arquivo;
}
