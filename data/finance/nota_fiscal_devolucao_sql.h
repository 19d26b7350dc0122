#pragma once

// The pieces of SQL and row reading the return loaders share: the original sale's header, payment parts and
// titles, the open value of a title, and the title's columns read into the working item.

#include <QString>

#include "data/finance/nota_fiscal_devolucao.h"
#include "platform/data/sql_dataset.h"

namespace fin::devolucao {

// Amounts of a return are compared within this much.
constexpr double kTolerancia = 0.001;

// "FMC.EMPRESA = ... and FMC.REVENDA = ... and FMC.FATOPERACAO = ... and FMC.STATUS = 'F'": the original sale as
// a finished invoice.
QString CabecalhoVenda(int Empresa, int Revenda, int FatOperacaoOriginal);
// " from" the sale's header FMC, a title FT, the sale's payment parts FOC (not of the kind "S") and their
// condition FCP, " where" the sale is CabecalhoVenda; with TitulosDaVenda the title is one of the sale's
// operation and not cancelled.
QString DaVenda(int Empresa, int Revenda, int FatOperacaoOriginal, bool TitulosDaVenda);
// The title's columns of FT that the loaders read: its key, status, cash box, bank, origin, collection type,
// operation and department.
QString ColunasTitulo();
// The open value of FT, VALOR_DEVOLVER: its value less its payments and (ComDevolucoes) its devolutions.
QString ValorDevolver(bool ComDevolucoes);

// The title's key into the item; then its status, cash box, bank, origin and collection type.
void LeChave(dal::TDataSet* ds, TTituloOrigem& t);
void LeDados(dal::TDataSet* ds, TTituloOrigem& t);

// Closes the loader's query when the loader ends, also by an exception.
class TConsulta {
public:
    explicit TConsulta(dal::TSQLDataSet* sds) : sds_(sds) {}
    ~TConsulta();
    TConsulta(const TConsulta&) = delete;
    TConsulta& operator=(const TConsulta&) = delete;

private:
    dal::TSQLDataSet* sds_;
};

} // namespace fin::devolucao
