-- Vehicles: stock, models, proposals, negotiations, costing.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE VEI_AGENDA_ENTREGA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PROPOSTA                        INTEGER NOT NULL,
    USUARIO                         INTEGER,
    VEICULO                         VARCHAR(20),
    CONSTRAINT PK_VEI_AGENDA_ENTREGA PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE VEI_AVALIACAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    AVALIACAO                       INTEGER NOT NULL,
    CHASSI                          VARCHAR(25),
    MARCA                           VARCHAR(10),
    CONSTRAINT PK_VEI_AVALIACAO PRIMARY KEY (EMPRESA, REVENDA, AVALIACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE VEI_AVALIACAO_PROPOSTA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PROPOSTA                        INTEGER NOT NULL,
    AVALIACAO                       INTEGER NOT NULL,
    CONSTRAINT PK_VEI_AVALIACAO_PROPOSTA PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA, AVALIACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE VEI_DESPESA (
    EMPRESA                         INTEGER NOT NULL,
    DESPESA                         INTEGER NOT NULL,
    SINAL                           VARCHAR(1),
    CONSTRAINT PK_VEI_DESPESA PRIMARY KEY (EMPRESA, DESPESA)
);

-- Surrogate key chosen: ID_DESPESA_VEICULO, filled from GEN_VEI_DESPESA_VEICULO when an insert leaves it out.
CREATE TABLE VEI_DESPESA_VEICULO (
    ID_DESPESA_VEICULO              BIGINT NOT NULL,
    COMPOE_CUSTO_CONTABIL           VARCHAR(1),
    DESPESA                         INTEGER,
    DTA_DESPESA_VEICULO             TIMESTAMP,
    EMPRESA                         INTEGER,
    VAL_DESPESA_VEICULO             NUMERIC(15,2),
    VEICULO                         VARCHAR(20),
    CONSTRAINT PK_VEI_DESPESA_VEICULO PRIMARY KEY (ID_DESPESA_VEICULO)
);

CREATE TABLE VEI_FAMILIA (
    EMPRESA                         INTEGER NOT NULL,
    FAMILIA                         VARCHAR(20) NOT NULL,
    MARCA                           VARCHAR(10),
    TIPO_FAMILIA                    VARCHAR(10),
    CONSTRAINT PK_VEI_FAMILIA PRIMARY KEY (EMPRESA, FAMILIA)
);

CREATE TABLE VEI_FORMULA_LINHA (
    EMPRESA                         INTEGER NOT NULL,
    FORMULA                         INTEGER NOT NULL,
    LINHA_FORMULA                   INTEGER NOT NULL,
    CLIENTE                         INTEGER,
    COMISSAO                        VARCHAR(1),
    CUSTO_CONTABIL                  VARCHAR(1),
    CUSTO_TOTAL                     VARCHAR(1),
    DIAS_VECTO                      INTEGER,
    EXCLUI_TITULO_NA_DEVOLUCAO      VARCHAR(1),
    GERAR_TITULO                    VARCHAR(1),
    GERAR_TITULO_VALOR_NEGATIVO     VARCHAR(1),
    GRUPO_BONUS                     VARCHAR(10),
    INCIDENCIA                      VARCHAR(1),
    LUCRO_BRUTO                     VARCHAR(1),
    MARGEM_CONTRIBUICAO             VARCHAR(1),
    ORIGEM                          INTEGER,
    PREVISAO                        VARCHAR(1),
    REFERENCIA                      VARCHAR(20),
    STATUS                          VARCHAR(1),
    TIPO                            VARCHAR(1),
    TIPO_VALOR                      VARCHAR(1),
    -- Transaction type of the cost-formula line, as FAT_TIPO_TRANSACAO.TIPO.
    TIPO_TRANSACAO                  VARCHAR(10),
    TIPO_VECTO                      VARCHAR(1),
    TITULO_INDIVIDUAL_BONUS         VARCHAR(1),
    VAL_HISTORICO                   NUMERIC(15,2),
    VAL_PRESENTE                    NUMERIC(15,2),
    CONSTRAINT PK_VEI_FORMULA_LINHA PRIMARY KEY (EMPRESA, FORMULA, LINHA_FORMULA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE VEI_GARANTIA_BANCARIA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    OPERACAO                        INTEGER NOT NULL,
    BANCO                           INTEGER,
    -- The vehicle under the bank guarantee (VEI_VEICULO.VEICULO).
    VEICULO                         VARCHAR(20),
    CONSTRAINT PK_VEI_GARANTIA_BANCARIA PRIMARY KEY (EMPRESA, REVENDA, OPERACAO)
);

CREATE TABLE VEI_MODELO (
    EMPRESA                         INTEGER NOT NULL,
    MODELO                          VARCHAR(20) NOT NULL,
    DES_MODELO                      VARCHAR(60),
    FAMILIA                         VARCHAR(20),
    OCULTAR_REGISTRO                VARCHAR(1),
    PRECO_PUBLICO                   NUMERIC(15,4),
    VAL_PINTURA_E                   NUMERIC(15,2),
    VAL_PINTURA_M                   NUMERIC(15,2),
    VAL_PINTURA_P                   NUMERIC(15,2),
    VERSAO_VEICULO                  VARCHAR(20),
    CONSTRAINT PK_VEI_MODELO PRIMARY KEY (EMPRESA, MODELO)
);

CREATE TABLE VEI_NEGOCIACAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PROPOSTA                        INTEGER NOT NULL,
    NEGOCIACAO                      INTEGER NOT NULL,
    ALIENACAO                       VARCHAR(1),
    FINANCEIRA                      INTEGER,
    VAL_FINANCIADO                  NUMERIC(15,2),
    VAL_VEICULO                     NUMERIC(15,2),
    CONSTRAINT PK_VEI_NEGOCIACAO PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO)
);

-- Surrogate key chosen: ID_NOTA_FRETE, filled from GEN_VEI_NOTA_FRETE when an insert leaves it out.
CREATE TABLE VEI_NOTA_FRETE (
    ID_NOTA_FRETE                   BIGINT NOT NULL,
    DTA_ENTRADA_SAIDA               TIMESTAMP,
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    VAL_FRETE                       NUMERIC(15,2),
    VEICULO                         VARCHAR(20),
    CONSTRAINT PK_VEI_NOTA_FRETE PRIMARY KEY (ID_NOTA_FRETE)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE VEI_PAGAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PROPOSTA                        INTEGER NOT NULL,
    NEGOCIACAO                      INTEGER NOT NULL,
    NUMERO_PAGAMENTO                INTEGER NOT NULL,
    AVALIACAO                       INTEGER,
    CLIENTE                         INTEGER,
    -- Payment condition of the proposal payment; the financial integration joins and filters on it.
    CONDICAO                        INTEGER,
    -- Description of the payment, matched against the invoice's payment parts.
    DES_PAGAMENTO                   VARCHAR(60),
    DTA_VENCIMENTO                  TIMESTAMP,
    DUPLICATA                       VARCHAR(4),
    IDENTIFICACAO                   VARCHAR(20),
    REVENDA_TITULO                  INTEGER,
    TIPO                            VARCHAR(10),
    TITULO                          INTEGER,
    USADO_CP_CLIENTE                INTEGER,
    USADO_CP_DUPLICATA              VARCHAR(4),
    USADO_CP_EMPRESA                INTEGER,
    USADO_CP_REVENDA                INTEGER,
    USADO_CP_TIPO                   VARCHAR(2),
    USADO_CP_TITULO                 INTEGER,
    VAL_PAGAMENTO                   NUMERIC(15,2),
    CONSTRAINT PK_VEI_PAGAMENTO PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO)
);

CREATE TABLE VEI_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONDICAO_FINANCIAMENTO          INTEGER,
    DIR_PASTA_ANEXOS                VARCHAR(255),
    FATURAMENTO_CDC                 VARCHAR(1),
    FATURAMENTO_LEASING             VARCHAR(1),
    FORMA_CONTATO                   INTEGER,
    ORIGEM_TRAFEGO                  INTEGER,
    SUB_TIPO_CONTATO                INTEGER,
    TIPO_CONTATO                    INTEGER,
    UTILIZA_PRECO_EDICAO            VARCHAR(1),
    UTILIZA_PRECO_PACOTE            VARCHAR(1),
    UTILIZA_WEBMOTORS               VARCHAR(1),
    CONSTRAINT PK_VEI_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE VEI_PROPOSTA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PROPOSTA                        INTEGER NOT NULL,
    CONTATO                         INTEGER,
    DTA_CALCULO_CUSTEIO             TIMESTAMP,
    EMPRESA_VEICULO                 INTEGER,
    NEGOCIACAO_FINAL                INTEGER,
    PEDIDO_FORD                     VARCHAR(20),
    SITUACAO                        VARCHAR(10),
    VEICULO                         VARCHAR(20),
    CONSTRAINT PK_VEI_PROPOSTA PRIMARY KEY (EMPRESA, REVENDA, PROPOSTA)
);

CREATE TABLE VEI_SITUACAO (
    EMPRESA                         INTEGER NOT NULL,
    SITUACAO                        VARCHAR(10) NOT NULL,
    DES_SITUACAO                    VARCHAR(60),
    LOCALIZACAO                     VARCHAR(1),
    CONSTRAINT PK_VEI_SITUACAO PRIMARY KEY (EMPRESA, SITUACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE VEI_TIPO_COMERCIALIZACAO (
    TIPO_COMERCIALIZACAO            VARCHAR(10) NOT NULL,
    DIAS_CARENCIA                   INTEGER,
    DIAS_VENCIMENTO_VEICULO         INTEGER,
    INDICE                          INTEGER,
    POLITICA_COMERCIALIZACAO        INTEGER,
    TIPO_DIAS_VENCIMENTO            VARCHAR(1),
    TIPO_INDICE                     VARCHAR(10),
    CONSTRAINT PK_VEI_TIPO_COMERCIALIZACAO PRIMARY KEY (TIPO_COMERCIALIZACAO)
);

CREATE TABLE VEI_VEICULO (
    EMPRESA                         INTEGER NOT NULL,
    VEICULO                         VARCHAR(20) NOT NULL,
    CATEGORIA_VEICULO               VARCHAR(20),
    CEST                            VARCHAR(10),
    CHASSI                          VARCHAR(25),
    CONTADOR_NFENTRADA              INTEGER,
    COR                             VARCHAR(20),
    DEPARTAMENTO                    INTEGER,
    DTA_COMPRA_FABRICA              TIMESTAMP,
    DTA_ENTRADA                     TIMESTAMP,
    DTA_FAT_FABRICA                 TIMESTAMP,
    DTA_VENDA                       TIMESTAMP,
    EMPRESA_NFENTRADA               INTEGER,
    EMPRESA_VENDEDOR_VEICULO        INTEGER,
    FORMULA                         INTEGER,
    MODELO                          VARCHAR(20),
    NOVO_USADO                      VARCHAR(1),
    NUMERO_NOTA_NFENTRADA           INTEGER,
    NUMERO_NOTA_VENDA_DIRETA        INTEGER,
    OPCIONAIS                       VARCHAR(255),
    POSICAO_FISCAL                  VARCHAR(10),
    REVENDA                         INTEGER,
    REVENDA_NFENTRADA               INTEGER,
    REVENDA_ORIGEM                  INTEGER,
    REVENDA_VENDEDOR_VEICULO        INTEGER,
    SERIE_NOTA_NFENTRADA            VARCHAR(5),
    SITUACAO                        VARCHAR(10),
    TIPO_COMERCIALIZACAO            VARCHAR(10),
    TIPO_TRANSACAO_NFENTRADA        VARCHAR(5),
    TIPO_TRANSACAO_NFSAIDA          VARCHAR(5),
    TIPO_VEICULO                    VARCHAR(10),
    VAL_CUSTO_CONTABIL              NUMERIC(15,2),
    VENDEDOR_VEICULO                INTEGER,
    CONSTRAINT PK_VEI_VEICULO PRIMARY KEY (EMPRESA, VEICULO)
);

CREATE TABLE VEI_VEICULO_CUSTEIO (
    EMPRESA                         INTEGER NOT NULL,
    VEICULO                         VARCHAR(20) NOT NULL,
    FORMULA                         INTEGER NOT NULL,
    LINHA_FORMULA                   INTEGER NOT NULL,
    CLIENTE_FI                      INTEGER,
    VAL_HISTORICO                   NUMERIC(15,2),
    VAL_PRESENTE                    NUMERIC(15,2),
    CONSTRAINT PK_VEI_VEICULO_CUSTEIO PRIMARY KEY (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE VEI_VEICULO_CUSTEIO_HISTORICO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    VEICULO                         VARCHAR(20) NOT NULL,
    PROPOSTA                        INTEGER NOT NULL,
    FORMULA                         INTEGER NOT NULL,
    LINHA_FORMULA                   INTEGER NOT NULL,
    VAL_HISTORICO                   NUMERIC(15,2),
    VAL_PRESENTE                    NUMERIC(15,2),
    CONSTRAINT PK_VEI_VEICULO_CUSTEIO_HISTORIC PRIMARY KEY (EMPRESA, REVENDA, VEICULO, PROPOSTA, FORMULA, LINHA_FORMULA)
);
