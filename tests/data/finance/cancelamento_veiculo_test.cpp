// The cancellation of a new vehicle's sale integrated with its follow-ups: the sale's titles and its
// cost-formula titles undone, the purchase payable as the re-installment left it.
#include "tests/data/finance/veiculo_fixture.h"

class CancelamentoVeiculo : public VeiculoFixture {};

TEST_F(CancelamentoVeiculo, NewVehicleSaleCancelled) {
    M().TitulosReais = true;
    M().CancelamentoReal = true;
    ASSERT_TRUE(Integra("N", 7410)) << mensagens.join('\n').toStdString();
    mensagens.clear();
    EXPECT_TRUE(Integra("C", 7410)) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("cancelamento_veiculo"));
}
