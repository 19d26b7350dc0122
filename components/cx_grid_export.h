#pragma once

#include <QString>

class TcxDBGridZubo;
class TcxGridDBTableView;

// Writes the rows a table view shows (after its filter, in its order) as an Office Open XML workbook: one
// worksheet, a first line of the visible columns' captions in their shown order, then the rows: numbers and
// dates as values whose cell format is the column's display format (so that the spreadsheet sums and sorts
// them), everything else as the text the grid shows; each column as wide as its longest text. The file is
// written aside and put in place when complete; rtl::Exception when it cannot be written or its file name (after
// the last "/") is blank.
void ExportGridViewToExcel(const QString& AFileName, TcxGridDBTableView* AView);

// The grid's active view (a table view; another kind of view raises rtl::Exception) exported to the file
// name with its extension replaced by AFileExt. Returns the name of the file written. A name whose file name is
// blank, or has nothing before its extension (".xls"), is refused (rtl::Exception) and nothing is written.
QString ExportGridToExcel(const QString& AFileName, TcxDBGridZubo* AGrid,
                          const QString& AFileExt = QStringLiteral("xlsx"));
