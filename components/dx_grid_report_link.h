#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;
class TcxDBGridZubo;

enum TdxScaleMode { smAdjust, smFit };

// The three title blocks of a page header or footer, each a list of lines. A line may hold the page-number
// field "[Página #]".
struct TdxPageTitles {
    QStringList LeftTitle, CenterTitle, RightTitle;
};

// The printing of a grid: the active view of the component (a table view's shown rows and visible columns, or
// a chart view's picture) on pages with a header and a footer. Margins are in thousandths of a millimetre;
// the header is drawn inside the top margin, the footer inside the bottom one. Adjust prints at the view's
// own size, fit to page scales it down to the page width.
class TdxGridReportLink : public QObject {
    Q_OBJECT
public:
    TdxGridReportLink(QObject* owner, TcxDBGridZubo* component, const QString& name = QString());

    QPointer<TcxDBGridZubo> Component;
    QString ReportTitleText;
    struct {
        struct {
            int Top = 12700, Bottom = 12700, Left = 12700, Right = 12700;
        } Margins;
        TdxScaleMode ScaleMode = smAdjust;
        TdxPageTitles PageHeader, PageFooter;
    } PrinterPage;

    static QString PageNumberField() { return QString::fromUtf8("[Página #]"); }

    // Shows the print preview, modally; its print button prints the same pages.
    void Preview();
    // Prints the pages to a PDF file (A4 portrait); rtl::Exception when the file cannot be written.
    void PrintToPdf(const QString& AFileName);
    // Draws every page on the device (a printer or a PDF writer); returns the number of pages.
    int Render(QPagedPaintDevice* device);

private:
    void DrawTitles(QPainter& p, const TdxPageTitles& titles, const QRectF& area, int page, bool bottom) const;
};
