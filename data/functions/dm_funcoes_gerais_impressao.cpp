// A grid to a spreadsheet file, and the standard page and preview of a printed grid or chart.
#include <QFileInfo>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_export.h"
#include "components/dx_grid_report_link.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/os/default_application.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

namespace {

// The menu function that lets a user open the exported spreadsheets.
constexpr int kFuncaoAbrePlanilha = 269;

} // namespace

void TdmFuncoesGerais::ExportaGridExcel(const QString& pArquivo, TcxDBGridZubo* pView, bool pAbreAuto) {
    // The returned name is the file actually written, and it is opened only if it exists as a
    // file.
    const QString arquivo = ExportGridToExcel(pArquivo, pView, QStringLiteral("xlsx"));
    // A module given to this one is used first, then the program's general module.
    TdmGeral* geral = geral_ ? geral_.data() : dmGeral;
    // Automatic opening also needs the current user to hold permission for the spreadsheet
    // function.
    if (QFileInfo(arquivo).isFile() && pAbreAuto && geral &&
        geral->PermissaoFuncao(Aplicacao->Usuario(), kFuncaoAbrePlanilha))
        os::OpenWithDefaultApplication(arquivo);
}

void TdmFuncoesGerais::PadraoRelatorio(TdxGridReportLink* pLink, const QString& pTitulo, const QString& pUsuario,
                                       const QString& pEmpresa, const QString& pRevenda, const QString& pFiltro1,
                                       const QString& pFiltro2, const QString& pFiltro3, const QString& pFiltro4,
                                       const QString& pFiltro5) {
    auto& pagina = pLink->PrinterPage;
    // The top margin grows with the optional filter lines. A fifth filter gives 31000 even without
    // a fourth, a fourth alone gives 28000, and neither gives 25000.
    pagina.Margins.Top = !pFiltro5.isEmpty() ? 31000 : !pFiltro4.isEmpty() ? 28000 : 25000;
    pLink->ReportTitleText.clear();
    QStringList esquerda{QStringLiteral("Empresa: ") + pEmpresa, QStringLiteral("Revenda: ") + pRevenda, pFiltro1,
                         pFiltro2, pFiltro3};
    QStringList centro{QString(), QString()};
    // Empty first to third filters still take a line, but an empty fourth or fifth is left out.
    for (const QString& extra : {pFiltro4, pFiltro5})
        if (!extra.isEmpty()) {
            esquerda << extra;
            // Each extra filter adds a blank centre line, pushing the title down. With the fourth
            // filter alone, the title ends up on the fourth centre line.
            centro << QString();
        }
    centro << pTitulo;
    pagina.PageHeader.LeftTitle = esquerda;
    pagina.PageHeader.CenterTitle = centro;
    pagina.PageHeader.RightTitle = {QStringLiteral("Página: ") + TdxGridReportLink::PageNumberField(),
                                    QStringLiteral("  Data: ") + rtl::DateTimeToStr(rtl::Now())};
    pagina.PageFooter.RightTitle = {pUsuario};
}

void TdmFuncoesGerais::ImprimeGridGrafico(TdxGridReportLink* pLink, TcxGridLevel* pLevelChart, const QString& pTitulo,
                                          const QString& pUsuario, const QString& pEmpresa, const QString& pRevenda,
                                          const QString& pFiltro1, const QString& pFiltro2, const QString& pFiltro3,
                                          const QString& pFiltro4, const QString& pFiltro5) {
    PadraoRelatorio(pLink, pTitulo, pUsuario, pEmpresa, pRevenda, pFiltro1, pFiltro2, pFiltro3, pFiltro4, pFiltro5);
    TcxDBGridZubo* grade = pLink->Component;
    // Value() gives null for an index out of range, so no active chart level means no match.
    if (grade && pLevelChart && grade->Levels().value(grade->ActiveLevelIndex()) == pLevelChart)
        pLink->PrinterPage.ScaleMode = smAdjust;
    pLink->Preview();
    // Fit is restored after every preview, so the adjust mode set for a chart does not carry over
    // to the next print.
    pLink->PrinterPage.ScaleMode = smFit;
}
