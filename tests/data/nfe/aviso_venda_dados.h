/*
 * Supplies the rows of one complete new-vehicle sale as insert statements, run one by one in list
 * order by the notice tests, which then change or delete single rows to build each edge case. The
 * rows hang together by shared keys: vehicle V1 on invoice 7001 and its movement row, contact 900
 * tying the invoice to customer 200, to attendance user 7 and to proposal 31, and proposal 31 to
 * evaluation 41 with the trade-in chassis.
 */
#pragma once

// The complete sale of a new vehicle that the sales-notice tests start from: the new vehicle V1 on invoice
// 7001 series "1" type "V21" of company 1, dealer 1 to customer 200 (a person), with a trade-in evaluation of a
// GM vehicle; the maker's output folder is the one given. Header only.

#include <QStringList>

namespace avisotest {

// Only the output folder changes between calls; it is spliced between quotes into GMC_PARAMETRO,
// so it must hold no quote character. Some values carry surrounding spaces, such as seller code '
// 12 ' and the delivery street, and the notice row starts with STATUS_RETORNO OK, which the tests
// see cleared once a notice is generated.
inline QStringList Venda(const QString& saida) {
    return {
        "insert into GMC_PARAMETRO (EMPRESA, REVENDA, DIR_SAIDA_CONNECT, NUMERO_DN) values (1, 1, '" + saida +
            "', '123456')",
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, SUBTIPO_TRANSACAO) values ('V21', 'N')",
        "insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO, TIPO_TRANSACAO_NFSAIDA, EMPRESA_VENDEDOR_VEICULO, "
        "REVENDA_VENDEDOR_VEICULO, VENDEDOR_VEICULO, NUMERO_NOTA_NFENTRADA, DTA_ENTRADA, CHASSI, TIPO_VEICULO) "
        "values (1, 'V1', 'N', 'V21', 1, 1, 5, 123456, '2016-02-10', '9BGKS48U0GB123456', 'P')",
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, COD_GM) values (1, 1, 5, ' 12 ')",
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPOVIA_ENTREGA, LOGRADOURO_ENTREGA, COMPLEMENTO_ENTREGA, "
        "BAIRRO_ENTREGA, CEP_ENTREGA, MUNICIPIO_ENTREGA, UF_ENTREGA, DDD_TELEFONE, TELEFONE, E_MAIL_CASA, "
        "DDD_CELULAR, CELULAR, TIPOVIA_COBRANCA, LOGRADOURO_COBRANCA, COMPLEMENTO_COBRANCA, CEP_COBRANCA, "
        "MUNICIPIO_COBRANCA, UF_COBRANCA) values (200, 'José da Silva', 'F', 'Rua', ' das Flores, 10 ', 'ap 3', "
        "'Cambuí', 13025000, 'Campinas', 'SP', 19, 32345678, 'jose@exemplo.com.br', 19, 998765432, 'Av', "
        "'Brasil, 500', '', 13040000, 'Valinhos', 'SP')",
        "insert into FAT_PESSOA_FISICA (CLIENTE, CPF, VAL_RENDA_MENSAL, SEXO, DDD_COMERCIAL, TELEFONE_COMERCIAL, "
        "DTA_NASCIMENTO) values (200, 12345678909, 8500.50, 'M', 19, 33334444, '1980-07-15')",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, TOT_NOTA_FISCAL) values (1, 1, 7001, '1', 'V21', 0, 200, "
        "900, '2016-03-05', 65432.10)",
        "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, VEICULO) values (1, 1, 7001, '1', 'V21', 0, 1, 'V1')",
        "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 900, 200)",
        "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, USUARIO) values (1, 1, 900, 7)",
        "insert into GMC_AVISO_VENDA (EMPRESA, VEICULO, TRANSF_CONCESSIONARIA, TIPO_VENDA, FORMA_PAGAMENTO, "
        "TIPO_USO, VEICULO_TROCA, BONUS_FABRICA, BONUS_GMCARD, NUMERO_LEASING, STATUS_RETORNO) values (1, 'V1', "
        "'N', 1, 2, 'P', 'S', 1500, 250.75, 'L-778', 'OK')",
        "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO) values (1, 1, 31, 900)",
        "insert into VEI_AVALIACAO_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, AVALIACAO) values (1, 1, 31, 41)",
        "insert into VEI_AVALIACAO (EMPRESA, REVENDA, AVALIACAO, CHASSI, MARCA) values (1, 1, 41, "
        "'9BGRD08X04G654321', 'GM')",
    };
}

} // namespace avisotest
