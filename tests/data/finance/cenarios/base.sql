-- The base of every financial scenario: company 1 with dealer 1 and dealer 2 (which posts its accounting
-- under dealer 1), users, customers (a person, a company with retention flags, a company without its
-- company row), departments, financial parameters, banks, cash boxes, origins, cross references,
-- transaction types, payment conditions and tax codes.
insert into GER_EMPRESA (EMPRESA) values (1);
insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA) values (1, 1, 'Tarnek Veiculos Ltda', 'Centro');
insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, REVENDA_INTEGRACAO_CONTABIL)
  values (1, 2, 'Tarnek Veiculos Ltda', 'Filial Norte', 1);
insert into GER_USUARIO (USUARIO, NOME, LOGIN, ATIVO) values (7, 'Operador Financeiro', 'FINANCEIRO', 'S');
insert into GER_USUARIO (USUARIO, NOME, LOGIN, ATIVO) values (8, 'Caixa Central', 'CAIXA', 'S');

insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO, COBRA_TAXA) values (1, 1, 10, 'Pecas', 'P', 'N');
insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO, COBRA_TAXA) values (1, 1, 20, 'Oficina', 'O', 'S');
insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO, COBRA_TAXA) values (1, 1, 30, 'Veiculos', 'V', 'N');

insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA, COBRA_TAXA) values (100, 'Joao da Silva', 'F', 'C', 'N');
insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA, COBRA_TAXA)
  values (200, 'Transportes D''Avila Ltda', 'J', 'S', 'S');
insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC, INCIDE_PIS_ST, INCIDE_COFINS_ST, INCIDE_CSLL)
  values (200, 12345678000199, 'S', 'N', 'S');
insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA) values (300, 'Auto Pecas Sem Cadastro', 'J', 'C');
insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA) values (900, 'Banco Financiador SA', 'J', 'C');

insert into FIN_PARAMETRO (EMPRESA, REVENDA, TITULO_PECA_SERVICO_SEPARADO, TITULO_UNICO_OS_GARANTIA,
  DESCONTAR_TAXA_ADMIN_PAGTO, DESCONTAR_TAXA_ADMIN_PAGTO_TR, INT_CONTABIL_DEV, DEVOLUCAO_AUTOMATICA,
  TIPO_DEVOLUCAO_AUTOMATICA, ORIGEM_CP, ORIGEM_AD, DUPLICATA_PREVISAO)
  values (1, 1, 'N', 'N', 'N', 'S', 'T', 'S', 1, 2, 3, 'NN');
insert into FIN_PARAMETRO (EMPRESA, REVENDA, TITULO_PECA_SERVICO_SEPARADO, TITULO_UNICO_OS_GARANTIA,
  DESCONTAR_TAXA_ADMIN_PAGTO, DESCONTAR_TAXA_ADMIN_PAGTO_TR)
  values (1, 2, 'N', 'N', 'N', 'N');

insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, DES_BANCO, TAXA_COBRANCA) values (1, 1, 341, 'Banco Itau', 3.5);
insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, DES_BANCO, NUMERO_DIAS_CARTAO, TAXA_ADMINISTRADORA,
  TAXA_ADMINISTRADORA_TR, VENCIMENTO_FIXO) values (1, 1, 900, 'Cartao Visa', 30, 2.5, 1.5, 'N');

insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO) values (1, 1, 1, 'Caixa Central', 'S', 'N');
insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO) values (1, 1, 2, 'Caixa Oficina', 'N', 'N');

insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 1);
insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 2);
insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 3);

insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA, BANCO, ORIGEM)
  values (1, 1, 501, 'CX', 'LC', 'C', 1, null, 1);
insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA, BANCO, ORIGEM)
  values (1, 1, 502, 'CR', 'LC', 'S', null, null, 1);
insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA, BANCO, ORIGEM)
  values (1, 1, 503, 'CP', 'LC', 'C', null, null, 2);

insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('P21', 'Venda de pecas', 'S', 'N');
insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S21', 'Venda de servicos', 'S', 'N');
insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E11', 'Compra', 'E', 'N');
insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('D21', 'Devolucao de venda', 'S', 'D');
insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V21', 'Venda de veiculo', 'S', 'N');

insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM) values (1, 1, 'A vista', 'A', 1, 1);
insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM) values (1, 2, '30 dias', 'F', 1, 1);
insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM) values (1, 3, 'Cartao de credito', 'T', 1, 1);
insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM, DEVOLUCAO_AUTOMATICA)
  values (1, 4, 'Cheque pre-datado', 'P', 1, 1, 'S');

insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, DES_CODIGO_TRIBUTACAO, SUBSTITUICAO) values (1, 1, 'Tributada integralmente', 'N');
insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, DES_CODIGO_TRIBUTACAO, SUBSTITUICAO) values (1, 60, 'ICMS por substituicao', 'S');
insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, DES_CODIGO_TRIBUTACAO, SUBSTITUICAO) values (2, 1, 'Outra empresa', 'S');
