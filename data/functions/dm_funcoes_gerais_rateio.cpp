// The apportioning of an invoice's additional values (freight, insurance, packing, financial charges) over
// its lines, on the client side: each line takes its share by weight, and what the rounding leaves over goes
// to a line, so the lines always add up to the values of the invoice.
#include <array>
#include <cmath>

#include "components/data_source.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/data/param.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

double Centesimos(double x) {
    return Arredonda(x, -2);
}

// The four values in the order the remainder pass places them; the share pass writes freight, insurance,
// packing and charges.
enum Valor { Frete, Embalagem, Seguro, Encargos, QtdValores };
constexpr std::array<const char*, QtdValores> kColunas{"VAL_FRETE", "VAL_EMBALAGEM", "VAL_SEGURO",
                                                       "VAL_ENCARGOS_FINANCEIROS"};
constexpr std::array<Valor, QtdValores> kOrdemRateio{Frete, Seguro, Embalagem, Encargos};

double Campo(const TDataSet* ds, const char* nome) {
    return ds->FieldByName(QLatin1String(nome))->AsFloat();
}

} // namespace

void TdmFuncoesGerais::RateioDadosAdicionais(TDataSource* dtsTabelaRateio, int PContato, const QString& POrigem,
                                             const QString& PEmpresa, const QString& PRevenda, double PTotalPecas,
                                             const QString& QuantidadeQTde) {
    TDataSet* linhas = dtsTabelaRateio->DataSet();
    const bool porLinhaLivre = POrigem == QLatin1String("L");
    const bool quantidadeDaLinha = QuantidadeQTde.startsWith(QLatin1Char('Q'));
    const bool somaDasLinhas = QuantidadeQTde == QLatin1String("QL");
    // Company and dealer go into the statement as numbers; every column the walk needs must be there before
    // any line is touched.
    const int empresa = rtl::StrToInt(PEmpresa.trimmed());
    const int revenda = rtl::StrToInt(PRevenda.trimmed());
    for (const char* nome : kColunas) linhas->FieldByName(QLatin1String(nome));
    for (const char* nome : {"VAL_UNITARIO", "VAL_DESCONTO"}) linhas->FieldByName(QLatin1String(nome));
    linhas->FieldByName(QLatin1String(porLinhaLivre ? "VAL_TOTAL_NOTA_ITEM" : quantidadeDaLinha ? "QUANTIDADE" : "QTDE"));
    if (somaDasLinhas) linhas->FieldByName(QStringLiteral("QUANTIDADE"));

    auto peso = [&]() {
        if (porLinhaLivre) return Centesimos(Campo(linhas, "VAL_TOTAL_NOTA_ITEM") - Campo(linhas, "VAL_DESCONTO"));
        const double q = Campo(linhas, quantidadeDaLinha ? "QUANTIDADE" : "QTDE");
        return Centesimos(q * Campo(linhas, "VAL_UNITARIO") - Campo(linhas, "VAL_DESCONTO"));
    };

    double total = 0;
    if (somaDasLinhas) {
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            total += Centesimos(Campo(linhas, "QUANTIDADE") * Campo(linhas, "VAL_UNITARIO") - Campo(linhas, "VAL_DESCONTO"));
    } else {
        total = PTotalPecas;
    }

    std::array<double, QtdValores> valores{};
    cdsRateio->Close();
    cdsRateio->CommandText = QStringLiteral("select VAL_FRETE, VAL_SEGURO, VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM"
                                            " from FAT_DADO_ADICIONAL where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                            " and CONTATO = :CONTATO and ORIGEM = :ORIGEM");
    cdsRateio->Params().Clear();
    cdsRateio->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA"))->SetAsInteger(empresa);
    cdsRateio->Params().CreateParam(ftInteger, QStringLiteral("REVENDA"))->SetAsInteger(revenda);
    cdsRateio->Params().CreateParam(ftInteger, QStringLiteral("CONTATO"))->SetAsInteger(PContato);
    cdsRateio->Params().CreateParam(ftString, QStringLiteral("ORIGEM"))->SetAsString(POrigem);
    cdsRateio->Open();
    if (!cdsRateio->IsEmpty())
        for (int k = 0; k < QtdValores; ++k) valores[k] = Campo(cdsRateio, kColunas[k]);
    cdsRateio->Close();
    cdsRateio->Params().Clear();

    if (std::abs(total) <= 0.001) return;
    if (somaDasLinhas && total < PTotalPecas)
        for (double& v : valores)
            if (v > 0) v = Centesimos(total * 100 / PTotalPecas / 100 * v);

    std::array<double, QtdValores> somas{};
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        linhas->Edit();
        const double parte = peso() * 100 / total / 100;
        for (Valor k : kOrdemRateio)
            linhas->FieldByName(QLatin1String(kColunas[k]))->SetAsFloat(Centesimos(parte * valores[k]));
        linhas->Post();
        for (int k = 0; k < QtdValores; ++k) somas[k] += Campo(linhas, kColunas[k]);
    }

    std::array<double, QtdValores> restos{};
    bool algumResto = false;
    for (int k = 0; k < QtdValores; ++k) {
        // Both sides are cents: the rounding only clears the noise of the floating-point sums.
        restos[k] = std::abs(valores[k] - somas[k]) > 0.005 ? Centesimos(valores[k] - somas[k]) : 0;
        algumResto = algumResto || restos[k] != 0;
    }
    if (!algumResto) return;

    // Each remainder goes to the first line carrying a value of its kind; a kind that no line carries (every
    // share rounded to nothing) goes to the first line with a weight, so nothing of the invoice is lost.
    auto coloca = [&](bool porPeso) {
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const bool temPeso = porPeso && peso() != 0;
            bool mudou = false;
            for (int k = 0; k < QtdValores; ++k) {
                if (restos[k] == 0) continue;
                TField* f = linhas->FieldByName(QLatin1String(kColunas[k]));
                if (f->AsFloat() == 0 && !temPeso) continue;
                if (!mudou) linhas->Edit();
                f->SetAsFloat(f->AsFloat() + restos[k]);
                restos[k] = 0;
                mudou = true;
            }
            if (mudou) linhas->Post();
        }
    };
    coloca(false);
    if (restos != std::array<double, QtdValores>{}) coloca(true);
}
