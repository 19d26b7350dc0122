// Writing speed of a realistic 50-item NF-e (layout 3.10: a vehicle, parts under the ICMS situations of the
// normal regime, an imported part and services, with transport, instalments and observations), beside the
// reading of the very text written, in the same run.

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>
#include <memory>

#include "nfe/xml/nfe_serializer.h"
#include "platform/rtl/date_time.h"

namespace {

using namespace nfe;

void Endereco(TEndereco& e, const char* xLgr, int cMun, const char* xMun, const char* UF) {
    e.set_xLgr(QLatin1String(xLgr));
    e.set_nro(QStringLiteral("100"));
    e.set_xBairro(QStringLiteral("Centro"));
    e.set_cMun(cMun);
    e.set_xMun(QLatin1String(xMun));
    e.set_UF(QLatin1String(UF));
    e.set_CEP(1311000);
    e.set_cPais(1058);
    e.set_xPais(QStringLiteral("Brasil"));
    e.set_fone(QStringLiteral("1155550100"));
}

// Item i of the invoice: the kind cycles through ten situations.
void Item(TNotaFiscalEletronica& nota, int i) {
    static const char* const csts[] = {"00", "10", "20", "30", "40", "51", "60", "70", "90", "00"};
    TProduto& p = nota.Produtos().Add();
    const int tipo = i % 10;
    p.set_cProd(QStringLiteral("PEC%1").arg(i, 4, 10, QLatin1Char('0')));
    p.set_cEAN(tipo % 2 ? QStringLiteral("7891234567895") : QString());
    p.set_xProd(QStringLiteral("Peça de reposição número %1 - linha leve").arg(i));
    p.set_NCM(QStringLiteral("87089990"));
    p.set_CFOP(QStringLiteral("5405"));
    p.set_uCom(QStringLiteral("UN"));
    p.set_qCom(1 + i % 4);
    p.set_vUnCom(37.5 + i);
    p.set_vProd(p.qCom() * p.vUnCom());
    p.set_uTrib(QStringLiteral("UN"));
    p.set_qTrib(p.qCom());
    p.set_vUnTrib(p.vUnCom());
    p.set_infAdProd(QStringLiteral("Garantia de 90 dias"));
    TImposto& I = p.Imposto();
    if (tipo == 9) {
        I.ISSQN().set_vBC(p.vProd());
        I.ISSQN().set_vAliq(5);
        I.ISSQN().set_vISSQN(p.vProd() * 0.05);
        I.ISSQN().set_cMunFG(3550308);
        I.ISSQN().set_cListServ(QStringLiteral("14.01"));
    } else {
        TIcms& icms = I.ICMS();
        icms.set_orig(QStringLiteral("0"));
        icms.set_CST(QLatin1String(csts[tipo]));
        icms.set_modBC(TModDetBaseCalculoICMS::miValorOperacao);
        icms.set_vBC(p.vProd());
        icms.set_pICMS(18);
        icms.set_vICMS(p.vProd() * 0.18);
        icms.set_pRedBC(10);
        icms.set_modBCST(TModDetBaseCalculoICMSST::msMargemValorAgregado);
        icms.set_pMVAST(40);
        icms.set_vBCST(p.vProd() * 1.4);
        icms.set_pICMSST(18);
        icms.set_vICMSST(p.vProd() * 0.072);
    }
    if (tipo == 3) {
        TDI& di = p.DI();
        di.set_nDI(QStringLiteral("1512345678"));
        di.set_dDI(rtl::EncodeDate(2015, 5, 2));
        di.set_xLocDesemb(QStringLiteral("Santos"));
        di.set_UFDesemb(QStringLiteral("SP"));
        di.set_dDesemb(rtl::EncodeDate(2015, 5, 5));
        di.set_tpViaTransp(QStringLiteral("1"));
        di.set_cExportador(QStringLiteral("EXP-1"));
        di.set_nAdicao(1);
        di.set_nSeqAdic(i);
        di.set_cFabricante(QStringLiteral("FAB-9"));
    }
    I.IPI().set_CST(QStringLiteral("50"));
    I.IPI().set_vBC(p.vProd());
    I.IPI().set_pIPI(5);
    I.IPI().set_vIPI(p.vProd() * 0.05);
    I.Pis().set_CST(QStringLiteral("01"));
    I.Pis().set_vBC(p.vProd());
    I.Pis().set_pPIS(1.65);
    I.Pis().set_vPIS(p.vProd() * 0.0165);
    I.Cofins().set_CST(QStringLiteral("01"));
    I.Cofins().set_vBC(p.vProd());
    I.Cofins().set_pCOFINS(7.6);
    I.Cofins().set_vCOFINS(p.vProd() * 0.076);
}

std::unique_ptr<TNotaFiscalEletronica> Nota50Itens() {
    auto nota = std::make_unique<TNotaFiscalEletronica>();
    nota->set_Versao(TVersao::tv310);
    nota->set_TimeZone(-3);
    TIde& I = nota->Identificacao();
    I.set_cUF(35);
    I.set_cNF(12345678);
    I.set_natOp(QStringLiteral("Venda de mercadoria adquirida de terceiros"));
    I.set_modNF(QStringLiteral("55"));
    I.set_serie(1);
    I.set_nNF(4321);
    I.set_dhEmi(rtl::EncodeDate(2015, 6, 1) + rtl::EncodeTime(10, 20, 30, 0));
    I.set_dhSaiEnt(I.dhEmi());
    I.set_tpNF(TTipoNota::tnSaida);
    I.set_cMunFG(3550308);
    I.set_indFinal(QStringLiteral("0"));
    I.set_indPres(QStringLiteral("1"));
    I.set_verProc(QStringLiteral("Pelmar 1.0"));
    TEmitente& E = nota->Emitente();
    E.set_CNPJ(QStringLiteral("98765432000198"));
    E.set_xNome(QStringLiteral("Concessionária Exemplo Veículos Ltda"));
    E.set_xFant(QStringLiteral("Exemplo Veículos"));
    Endereco(E.enderEmit(), "Avenida das Nações", 3550308, "São Paulo", "SP");
    E.set_IE(QStringLiteral("110042490114"));
    E.set_CRT(QStringLiteral("3"));
    TDestinatario& D = nota->Destinatario();
    D.set_CNPJCPF(QStringLiteral("87654321000198"));
    D.set_xNome(QStringLiteral("Auto Peças & Serviços Modelo Ltda"));
    Endereco(D.enderDest(), "Rua do Comércio", 3509502, "Campinas", "SP");
    D.set_IE(QStringLiteral("637214006110"));
    D.set_Email(QStringLiteral("compras@modelo.example"));
    for (int i = 1; i <= 50; ++i)
        Item(*nota, i);
    TTotalICMS& T = nota->TotalICMS();
    for (const auto& p : nota->Produtos()) {
        T.set_vProd(T.vProd() + p->vProd());
        T.set_vICMS(T.vICMS() + p->Imposto().ICMS().vICMS());
    }
    T.set_vNF(T.vProd());
    TFrete& F = nota->Frete();
    F.set_CNPFCPF(QStringLiteral("11222333000181"));
    F.set_xNome(QStringLiteral("Transportadora Rápida Ltda"));
    F.set_UF(QStringLiteral("SP"));
    F.set_placa(QStringLiteral("ABC1234"));
    F.set_UFPlaca(QStringLiteral("SP"));
    F.set_qVol(3);
    F.set_pesoB(120.5);
    for (int i = 1; i <= 3; ++i) {
        TTitulo& t = nota->Titulos().Add();
        t.set_nDup(QStringLiteral("4321/%1").arg(i));
        t.set_dVenc(rtl::EncodeDate(2015, 6 + i, 1));
        t.set_vDup(T.vNF() / 3);
    }
    nota->set_infCpl(QStringLiteral("Pedido 77; entrega na doca 3"));
    TObsCont& o = nota->ObsCont().Add();
    o.set_xCampo(QStringLiteral("PDESC"));
    o.set_xTexto(QStringLiteral("10"));
    return nota;
}

TNotaFiscalEletronica& Nota() {
    static std::unique_ptr<TNotaFiscalEletronica> nota = Nota50Itens();
    return *nota;
}

const QString& TextoEscrito() {
    static const QString texto = [] {
        TNFeSerializer serializer;
        QString xml, erro;
        if (!serializer.NotaToXML(Nota(), xml, erro))
            throw std::runtime_error(erro.toStdString());
        return xml;
    }();
    return texto;
}

void BM_EscritaNFe50Itens(benchmark::State& state) {
    TNotaFiscalEletronica& nota = Nota();
    for (auto _ : state) {
        TNFeSerializer serializer;
        QString xml, erro;
        if (!serializer.NotaToXML(nota, xml, erro)) {
            state.SkipWithError("the document was not written");
            break;
        }
        benchmark::DoNotOptimize(xml.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EscritaNFe50Itens)->Unit(benchmark::kMicrosecond);

void BM_LeituraNFe50Itens(benchmark::State& state) {
    const QString& xml = TextoEscrito();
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

class Resumo : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                taxas[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> taxas;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Resumo resumo;
    benchmark::RunSpecifiedBenchmarks(&resumo);
    const double escrita = resumo.taxas["BM_EscritaNFe50Itens"];
    const double leitura = resumo.taxas["BM_LeituraNFe50Itens"];
    std::cout << "\n50-item NF-e, layout 3.10 (" << TextoEscrito().toUtf8().size() / 1024 << " KB)\n"
              << "  writing from the invoice model: " << escrita << " documents/s\n"
              << "  reading the written text:       " << leitura << " documents/s\n";
    if (escrita > 0 && leitura > 0)
        std::cout << "  ratio writing / reading:        " << escrita / leitura << "\n";
    benchmark::Shutdown();
    return 0;
}
