#include "components/cx_grid_export.h"

#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "platform/rtl/exceptions.h"

namespace {

[[noreturn]] void Falha(const QString& arquivo, const QString& motivo) {
    throw rtl::Exception(QStringLiteral("Não foi possível gerar a planilha [%1]: %2").arg(arquivo, motivo));
}

} // namespace

void ExportGridViewToExcel(const QString& AFileName, TcxGridDBTableView* AView) {
    const QString temporario = AFileName + QStringLiteral(".tmp");
    QFile::remove(temporario);
    lxw_workbook* livro = workbook_new(QFile::encodeName(temporario).constData());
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
    if (erro != LXW_NO_ERROR) {
        QFile::remove(temporario);
        Falha(AFileName, QString::fromUtf8(lxw_strerror(erro)));
    }
    QFile::remove(AFileName);
    if (!QFile::rename(temporario, AFileName)) {
        QFile::remove(temporario);
        Falha(AFileName, QStringLiteral("o arquivo não pode ser gravado"));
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
