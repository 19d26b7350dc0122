// Writing speed of a realistic 50-item NF-e of layout 3.10, beside the reading of the very text written, in
// the same run: items_per_second is documents per second. The invoice is the tests' complete invoice (a
// vehicle, an imported part, a relieved part, a service, with transport, instalments, observations, export
// and purchase data) with 46 more parts under the ICMS situations of the normal regime.

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "nfe/xml/nfe_serializer.h"
#include "writer_invoices.h"

namespace {

using namespace nfe;

std::unique_ptr<TNotaFiscalEletronica> Nota50Itens() {
    static const char* const csts[] = {"00", "10", "20", "30", "41", "51", "60", "70", "90"};
    auto nota = nfewriter::NotaCompleta(TVersao::tv310);
    for (int i = nota->Produtos().Count() + 1; i <= 50; ++i) {
        TProduto& p = nfewriter::NovoItem(*nota, QStringLiteral("PEC%1").arg(i, 4, 10, QLatin1Char('0')));
        p.set_xProd(QStringLiteral("Peça de reposição número %1 - linha leve").arg(i));
        p.set_cEAN(i % 2 ? QStringLiteral("7891234567895") : QString());
        p.set_infAdProd(QStringLiteral("Garantia de 90 dias"));
        TIcms& icms = p.Imposto().ICMS();
        icms.set_CST(QLatin1String(csts[i % 9]));
        if (icms.CST() == u"41") icms.set_motDesICMS(QStringLiteral("9")); // a relieved item says why
        icms.set_pRedBC(10);
        icms.set_modBCST(TModDetBaseCalculoICMSST::msMargemValorAgregado);
        icms.set_pMVAST(40);
        icms.set_vBCST(140);
        icms.set_pICMSST(18);
        icms.set_vICMSST(7.2);
        p.Imposto().IPI().set_CST(QStringLiteral("50"));
        p.Imposto().IPI().set_vBC(100);
        p.Imposto().IPI().set_pIPI(5);
        p.Imposto().IPI().set_vIPI(5);
    }
    return nota;
}

TNotaFiscalEletronica& Nota() {
    static const std::unique_ptr<TNotaFiscalEletronica> nota = Nota50Itens();
    return *nota;
}

bool Escreve(QString& xml) {
    TNFeSerializer serializer;
    QString erro;
    return serializer.NotaToXML(Nota(), xml, erro);
}

void BM_EscritaNFe50Itens(benchmark::State& state) {
    QString xml;
    for (auto _ : state) {
        if (!Escreve(xml)) {
            state.SkipWithError("the document was not written");
            break;
        }
        benchmark::DoNotOptimize(xml.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(xml.toUtf8().size() / 1024) + " KB");
}
BENCHMARK(BM_EscritaNFe50Itens)->Unit(benchmark::kMicrosecond);

void BM_LeituraNFe50Itens(benchmark::State& state) {
    QString xml;
    if (!Escreve(xml)) {
        state.SkipWithError("the document was not written");
        return;
    }
    for (auto _ : state) {
        TNotaFiscalEletronica nota;
        QString erro;
        if (ConverteXMLNota(xml, nota, erro) || nota.Produtos().Count() != 50) {
            state.SkipWithError("the document did not read");
            break;
        }
        benchmark::DoNotOptimize(nota.Produtos().Count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeituraNFe50Itens)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunReporting(&argc, argv);
}
