// The shared-vehicle module library. The vehicle data it keeps for the manufacturer is a local file here:
// "veiculos.json" in the folder named by ZQVEICULOCOMPARTILHADO01_DADOS (else "ZqVeiculoCompartilhado01" in
// the program's folder), of the form
//   {"bonus": [{"veiculo": "V1", "grupo": "G1", "dados": "1;G1;COM-1;1500,00§"}],
//    "referencias": [{"veiculo": "V1", "formula": "10", "linha": 2, "data": "2016-03-05"}]}
// Bonus texts are found by vehicle and bonus group, reference dates by vehicle, formula and line; none gives an
// empty bonus text and the date passed in (also without the file). A malformed file raises
// rtl::Exception naming it. DLL_LerVeiculo answers 0. Every call is journaled with its arguments in order.
#include <QDate>
#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "data/finance/zq_veiculo_compartilhado01_api.h"
#include "outside/zq_sessao_modulo.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/sysutils.h"

using namespace zqstandin;
using json = nlohmann::json;

namespace {

[[noreturn]] void Malformado(const QString& arquivo, const QString& motivo) {
    throw rtl::Exception(QStringLiteral("ZqVeiculoCompartilhado01: arquivo %1 inválido: %2").arg(arquivo, motivo));
}

// The data file, read at each call (an empty object when there is none).
json Dados(QString& arquivo) {
    const QString pasta =
        os::PathBesideProgram("ZQVEICULOCOMPARTILHADO01_DADOS", QStringLiteral("ZqVeiculoCompartilhado01"));
    arquivo = QDir(pasta).filePath(QStringLiteral("veiculos.json"));
    QFile f(arquivo);
    if (!f.exists()) return json::object();
    if (!f.open(QIODevice::ReadOnly)) Malformado(arquivo, f.errorString());
    const QByteArray texto = f.readAll();
    json dados = json::parse(texto.constData(), texto.constData() + texto.size(), nullptr, false);
    if (dados.is_discarded() || !dados.is_object()) Malformado(arquivo, QStringLiteral("não é um objeto JSON"));
    for (const char* lista : {"bonus", "referencias"})
        if (dados.contains(lista) && !dados[lista].is_array())
            Malformado(arquivo, QStringLiteral("\"%1\" não é uma lista").arg(QLatin1String(lista)));
    return dados;
}

// A member of an entry as text; a missing member or one of another kind makes the file malformed.
QString Texto(const json& entrada, const char* membro, const QString& arquivo) {
    if (!entrada.is_object() || !entrada.contains(membro) || !entrada[membro].is_string())
        Malformado(arquivo, QStringLiteral("\"%1\" ausente ou não é texto").arg(QLatin1String(membro)));
    return QString::fromStdString(entrada[membro].get<std::string>());
}

int Inteiro(const json& entrada, const char* membro, const QString& arquivo) {
    if (!entrada.is_object() || !entrada.contains(membro) || !entrada[membro].is_number_integer())
        Malformado(arquivo, QStringLiteral("\"%1\" ausente ou não é inteiro").arg(QLatin1String(membro)));
    return entrada[membro].get<int>();
}

} // namespace

ZQ_MODULO_PADRAO(VeiculoCompartilhado01, "3.03.0001");

ZQ_EXPORT int DLL_LerVeiculo(int empresa, const QString& veiculo, bool recarrega, int idSessao) {
    modulo().Anota(QStringLiteral("LerVeiculo %1 %2 %3 %4")
                       .arg(empresa)
                       .arg(veiculo, recarrega ? QStringLiteral("S") : QStringLiteral("N"))
                       .arg(idSessao));
    return 0;
}

ZQ_EXPORT double DLL_BuscaReferencia(const QString& veiculo, const QString& formula, int empresa, int linhaFormula,
                                     rtl::TDateTime data, int idSessao) {
    modulo().Anota(QStringLiteral("BuscaReferencia %1 %2 %3 %4 %5 %6")
                       .arg(veiculo, formula)
                       .arg(empresa)
                       .arg(linhaFormula)
                       .arg(rtl::DateTimeToStr(data))
                       .arg(idSessao));
    QString arquivo;
    const json dados = Dados(arquivo);
    if (!dados.contains("referencias")) return data;
    for (const json& r : dados["referencias"]) {
        if (Texto(r, "veiculo", arquivo) != veiculo || Texto(r, "formula", arquivo) != formula ||
            Inteiro(r, "linha", arquivo) != linhaFormula)
            continue;
        const QString texto = Texto(r, "data", arquivo);
        const QDate d = QDate::fromString(texto, Qt::ISODate);
        if (!d.isValid()) Malformado(arquivo, QStringLiteral("data \"%1\" inválida").arg(texto));
        return rtl::FromQDateTime(d.startOfDay());
    }
    return data;
}

ZQ_EXPORT void DLL_BuscaDadosBonus(QString& dadosBonus, const QString& veiculo, const QString& chassi,
                                   const QString& modelo, const QString& edicao, const QString& pacote,
                                   const QString& dtaFatFabrica, const QString& dtaVenda, int empresa,
                                   int anoFabricacao, int anoModelo, int portas, const QString& grupoBonus, int versao,
                                   int idSessao) {
    modulo().Anota(
        QStringLiteral("BuscaDadosBonus %1 %2 %3 %4 %5 %6 %7 %8 %9")
            .arg(veiculo, chassi, modelo, edicao, pacote, dtaFatFabrica, dtaVenda)
            .arg(empresa)
            .arg(anoFabricacao) +
        QStringLiteral(" %1 %2 %3 %4 %5").arg(anoModelo).arg(portas).arg(grupoBonus).arg(versao).arg(idSessao));
    dadosBonus.clear();
    QString arquivo;
    const json dados = Dados(arquivo);
    if (!dados.contains("bonus")) return;
    for (const json& b : dados["bonus"])
        if (Texto(b, "veiculo", arquivo) == veiculo && Texto(b, "grupo", arquivo) == grupoBonus) {
            dadosBonus = Texto(b, "dados", arquivo);
            return;
        }
}

#define ZQ_CHECK(name, type) static_assert(std::is_same_v<decltype(name), zqveiculocompartilhado01::type>, #name)
ZQ_CHECK(DLL_LerVeiculo, LerVeiculoFn);
ZQ_CHECK(DLL_BuscaReferencia, BuscaReferenciaFn);
ZQ_CHECK(DLL_BuscaDadosBonus, BuscaDadosBonusFn);
