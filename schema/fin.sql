-- Finance: titles, payments, devolutions, parameters, cash boxes, cross references.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

CREATE TABLE FIN_BANCO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    BANCO                           INTEGER NOT NULL,
    DES_BANCO                       VARCHAR(60),
    DIAS_VENCTO_APOS_VENDA          INTEGER,
    NUMERO_DIAS_CARTAO              INTEGER,
    TAXA_ADMINISTRADORA             NUMERIC(9,4),
    TAXA_ADMINISTRADORA_TR          NUMERIC(9,4),
    TAXA_COBRANCA                   NUMERIC(9,4),
    VENCIMENTO_FIXO                 VARCHAR(1),
    CONSTRAINT PK_FIN_BANCO PRIMARY KEY (EMPRESA, REVENDA, BANCO)
);

CREATE TABLE FIN_CAIXA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CAIXA                           INTEGER NOT NULL,
    CAIXA_INATIVO                   VARCHAR(1),
    DES_CAIXA                       VARCHAR(60),
    IMPRESSORA                      VARCHAR(20),
    OPERACIONAL                     VARCHAR(1),
    PASTA_ARQ_CRIPTOGRF_ECF         VARCHAR(255),
    CONSTRAINT PK_FIN_CAIXA PRIMARY KEY (EMPRESA, REVENDA, CAIXA)
);

CREATE TABLE FIN_DEVOLUCAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TITULO                          INTEGER NOT NULL,
    DUPLICATA                       VARCHAR(4) NOT NULL,
    CLIENTE                         INTEGER NOT NULL,
    TIPO                            VARCHAR(10) NOT NULL,
    NRO_DEVOLUCAO                   INTEGER NOT NULL,
    DTA_DEVOLUCAO                   TIMESTAMP,
    -- Widened: histories list every invoice of an operation and the return settlement's text.
    HISTORICO                       VARCHAR(1000),
    OPERACAO                        INTEGER,
    USUARIO                         INTEGER,
    VAL_DEVOLUCAO                   NUMERIC(15,2),
    CONSTRAINT PK_FIN_DEVOLUCAO PRIMARY KEY (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_DEVOLUCAO)
);

-- Surrogate key chosen: ID_DEVOLUCAO_CHEQUE, filled from GEN_FIN_DEVOLUCAO_CHEQUE when an insert leaves it out.
-- The title key columns join a returned cheque to its title.
CREATE TABLE FIN_DEVOLUCAO_CHEQUE (
    ID_DEVOLUCAO_CHEQUE             BIGINT NOT NULL,
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    TITULO                          INTEGER,
    DUPLICATA                       VARCHAR(4),
    CLIENTE                         INTEGER,
    TIPO                            VARCHAR(10),
    VAL_DEVOLUCAO                   NUMERIC(15,2),
    CONSTRAINT PK_FIN_DEVOLUCAO_CHEQUE PRIMARY KEY (ID_DEVOLUCAO_CHEQUE)
);

-- Surrogate key chosen: ID_HISTORICO_TITULO, filled from GEN_FIN_HISTORICO_TITULO when an insert leaves it out.
CREATE TABLE FIN_HISTORICO_TITULO (
    ID_HISTORICO_TITULO             BIGINT NOT NULL,
    CLIENTE_HISTORICO               INTEGER,
    DUPLICATA_HISTORICO             VARCHAR(4),
    EMPRESA_HISTORICO               INTEGER,
    REVENDA_HISTORICO               INTEGER,
    TIPO_HISTORICO                  VARCHAR(10),
    TITULO_HISTORICO                INTEGER,
    CONSTRAINT PK_FIN_HISTORICO_TITULO PRIMARY KEY (ID_HISTORICO_TITULO)
);

CREATE TABLE FIN_ORIGEM (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ORIGEM                          INTEGER NOT NULL,
    CONTA_DESPESA                   VARCHAR(30),
    PERC_ALERTA                     NUMERIC(9,4),
    PERC_BLOQUEIO                   NUMERIC(9,4),
    USUARIO_ALERTA                  INTEGER,
    CONSTRAINT PK_FIN_ORIGEM PRIMARY KEY (EMPRESA, REVENDA, ORIGEM)
);

CREATE TABLE FIN_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONS_LIMITECRED_CARTAO          VARCHAR(1),
    CONS_LIMITECRED_CHEQUE          VARCHAR(1),
    CONS_LIMITECRED_CTARECEBER      VARCHAR(1),
    DESCONTAR_TAXA_ADMIN_PAGTO      VARCHAR(1),
    DESCONTAR_TAXA_ADMIN_PAGTO_TR   VARCHAR(1),
    DEVOLUCAO_AUTOMATICA            VARCHAR(1),
    DIAS_BLOQUEIO_CREDITO           INTEGER,
    DIAS_CARENCIA                   INTEGER,
    DIAS_VENCIMENTO_VEICULO         INTEGER,
    DIAS_VENCTO_VEICULO_GARANTIA    INTEGER,
    DUPLICATA_PREVISAO              VARCHAR(4),
    EMAIL_TITULOS_ASSUNTO           VARCHAR(100),
    EMAIL_TITULOS_CONTEUDO          VARCHAR(4000),
    INDICE                          INTEGER,
    INT_CONTABIL_DEV                VARCHAR(1),
    LIMITE_CREDITO_MENSAL           VARCHAR(1),
    NAOGERAR_TITPAGAR_MENOR_DTPROC  VARCHAR(1),
    ORIGEM_AD                       INTEGER,
    ORIGEM_CP                       INTEGER,
    POLITICA_COMERCIALIZACAO        INTEGER,
    SOMAR_TODO_ATENDIMENTO          VARCHAR(1),
    SOMAR_VENDAS_BALCAO             VARCHAR(1),
    SOMAR_VENDAS_NAOREALIZADAS      VARCHAR(1),
    SOMAR_VENDAS_OFICINA            VARCHAR(1),
    SOMAR_VENDAS_ORCAMENTOS         VARCHAR(1),
    TIPO_DEVOLUCAO_AUTOMATICA       INTEGER,
    TIPO_DIAS_VENCIMENTO            VARCHAR(1),
    TIPO_INDICE                     VARCHAR(10),
    TITULO_PECA_SERVICO_SEPARADO    VARCHAR(1),
    TITULO_UNICO_OS_GARANTIA        VARCHAR(1),
    USU_ALERTA_DEVOLUCAO            VARCHAR(100),
    UTILIZAR_LIMITE_GRUPO           VARCHAR(1),
    CONSTRAINT PK_FIN_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FIN_POLITICA_DIAS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    POLITICA_COMERCIALIZACAO        INTEGER NOT NULL,
    CONDICAO_PAGAMENTO              INTEGER NOT NULL,
    DIAS_INICIO                     INTEGER NOT NULL,
    DIAS_FIM                        INTEGER,
    CONSTRAINT PK_FIN_POLITICA_DIAS PRIMARY KEY (EMPRESA, REVENDA, POLITICA_COMERCIALIZACAO, CONDICAO_PAGAMENTO, DIAS_INICIO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FIN_POLITICA_ORIGEM (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    POLITICA_COMERCIALIZACAO        INTEGER NOT NULL,
    ORIGEM                          INTEGER NOT NULL,
    CONSTRAINT PK_FIN_POLITICA_ORIGEM PRIMARY KEY (EMPRESA, REVENDA, POLITICA_COMERCIALIZACAO, ORIGEM)
);

-- Surrogate key chosen: ID_RECIBO, filled from GEN_FIN_RECIBO when an insert leaves it out.
CREATE TABLE FIN_RECIBO (
    ID_RECIBO                       BIGINT NOT NULL,
    CLIENTE                         INTEGER,
    DUPLICATA                       VARCHAR(4),
    EMPRESA                         INTEGER,
    NRO_PAGAMENTO                   INTEGER,
    REVENDA                         INTEGER,
    TIPO                            VARCHAR(10),
    TITULO                          INTEGER,
    CONSTRAINT PK_FIN_RECIBO PRIMARY KEY (ID_RECIBO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FIN_REFCRUZADA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    REFCRUZADA                      INTEGER NOT NULL,
    BANCO                           INTEGER,
    CAIXA                           INTEGER,
    CONTABIL_VALOR                  VARCHAR(10),
    ORIGEM                          INTEGER,
    TIPO                            VARCHAR(2),
    TIPO_COBRANCA                   VARCHAR(2),
    TIPO_OPERACAO                   VARCHAR(2),
    CONSTRAINT PK_FIN_REFCRUZADA PRIMARY KEY (EMPRESA, REVENDA, REFCRUZADA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FIN_SALDO_CAIXA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CAIXA                           INTEGER NOT NULL,
    DTA_SALDO                       TIMESTAMP NOT NULL,
    DIA_ENCERRADO                   VARCHAR(1),
    VAL_SALDO                       NUMERIC(15,2),
    CONSTRAINT PK_FIN_SALDO_CAIXA PRIMARY KEY (EMPRESA, REVENDA, CAIXA, DTA_SALDO)
);

CREATE TABLE FIN_TITULO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TITULO                          INTEGER NOT NULL,
    DUPLICATA                       VARCHAR(4) NOT NULL,
    CLIENTE                         INTEGER NOT NULL,
    TIPO                            VARCHAR(10) NOT NULL,
    AGENCIA_FAVORECIDO              VARCHAR(10),
    ANO_BASE                        INTEGER,
    ATUALIZACAO_MONETARIA           NUMERIC(15,2),
    AUTORIZACAO                     VARCHAR(1),
    BANCO                           INTEGER,
    BANCO_FAVORECIDO                INTEGER,
    BASE_PCC                        NUMERIC(15,2),
    CAIXA                           INTEGER,
    CODIGO_CMC7_CHEQUE              VARCHAR(40),
    CODIGO_MUNICIPIO                VARCHAR(10),
    CODIGO_RECEITA_TRIBUTO          VARCHAR(10),
    CONDICAO                        INTEGER,
    CONDICAO_PAGAMENTO              INTEGER,
    CONTADOR_OPERACAO_CONDICAO      INTEGER,
    CONTA_FAVORECIDO                VARCHAR(20),
    CONTRA_APRESENTACAO             VARCHAR(1),
    DEPARTAMENTO                    INTEGER,
    DES_PAGAMENTO                   VARCHAR(60),
    DIG_AGENCIA_FAVORECIDO          VARCHAR(2),
    DTA_CANCELAMENTO                TIMESTAMP,
    DTA_CONTABIL                    TIMESTAMP,
    DTA_EMISSAO                     TIMESTAMP,
    DTA_ENVIO_EMAIL_AUTOMATICO      TIMESTAMP,
    DTA_ULTIMA_ALTERACAO            TIMESTAMP,
    DTA_VENCIMENTO                  TIMESTAMP,
    DV_NOSSO_NUMERO                 VARCHAR(2),
    ENVIADO_CUSTODIA                INTEGER,
    ENVIADO_EMAIL_AUTOMATICO        VARCHAR(1),
    EXCLUI_TITULO_NA_DEVOLUCAO      VARCHAR(1),
    FATOPERACAO                     INTEGER,
    GRUPO                           INTEGER,
    -- Widened: histories list every invoice of an operation and the return settlement's text.
    HISTORICO                       VARCHAR(1000),
    IDENTIFICACAO                   VARCHAR(20),
    IMPRESSAO                       VARCHAR(1),
    INDICE                          INTEGER,
    MES_ANO_COMPETENCIA             VARCHAR(7),
    NOSSONUMERO                     VARCHAR(30),
    NRO_CHEQUE                      VARCHAR(20),
    NRO_PAC                         VARCHAR(20),
    NUMERO_CHEQUE                   VARCHAR(20),
    NUMERO_LOTE_CARTAO              VARCHAR(20),
    NUMERO_REFERENCIA               VARCHAR(30),
    OPCAO_PAGAMENTO                 VARCHAR(2),
    OPCAO_RETIRADA_CRVL             VARCHAR(2),
    OPERACAO                        INTEGER,
    ORIGEM                          INTEGER,
    ORIGEM_FORMULA_CUSTEIO          VARCHAR(1),
    PAGAR_RECEBER                   VARCHAR(1),
    PERC_RECEITA_BRUTA_ACUM         NUMERIC(9,4),
    PERIODO_APURACAO                TIMESTAMP,
    PLACA_VEICULO                   VARCHAR(10),
    PRACA_COMPENSACAO               VARCHAR(20),
    PREVISAO                        VARCHAR(1),
    PROPOSTA                        INTEGER,
    PROPRIETARIO_CHEQUE             VARCHAR(60),
    REFCRUZADA                      INTEGER,
    RENAVAM                         VARCHAR(20),
    REVENDA_REFCRUZADA              INTEGER,
    RG_GARANTIA                     VARCHAR(20),
    STATUS                          VARCHAR(10),
    TAXA_ADMINISTRADORA             NUMERIC(9,4),
    TAXA_COBRANCA                   NUMERIC(9,4),
    TIPO_COBRANCA                   VARCHAR(2),
    TIPO_INDICE                     VARCHAR(10),
    TRANSACAO                       INTEGER,
    UF_COMPENSACAO                  VARCHAR(2),
    UF_PLACA                        VARCHAR(2),
    USUARIO                         INTEGER,
    USUARIO_OPERACAO                INTEGER,
    USUARIO_PREVISAO                INTEGER,
    VAL_COFINS                      NUMERIC(15,2),
    VAL_CSLL                        NUMERIC(15,2),
    VAL_OUTRAS_ENTIDADES            NUMERIC(15,2),
    VAL_PIS                         NUMERIC(15,2),
    VAL_PREVISTO_PAGTO_INSS         NUMERIC(15,2),
    VAL_RECEITA_BRUTA_ACUM          NUMERIC(15,2),
    VAL_TITULO                      NUMERIC(15,2),
    CONSTRAINT PK_FIN_TITULO PRIMARY KEY (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)
);
-- Chosen: the credit checks sum a customer's titles.
CREATE INDEX IX_FIN_TITULO_CLIENTE ON FIN_TITULO (CLIENTE);
-- Chosen: the financial integration finds the payable of a vehicle's entry by its operation.
CREATE INDEX IX_FIN_TITULO_OPERACAO ON FIN_TITULO (EMPRESA, REVENDA, OPERACAO);
-- Chosen: the financial integration numbers a customer's next title from the customer's titles of a kind.
CREATE INDEX IX_FIN_TITULO_CLIENTE_TIPO ON FIN_TITULO (EMPRESA, REVENDA, CLIENTE, TIPO);

-- Surrogate key chosen: ID_TITULO_ORIGEM, filled from GEN_FIN_TITULO_ORIGEM when an insert leaves it out.
CREATE TABLE FIN_TITULO_ORIGEM (
    ID_TITULO_ORIGEM                BIGINT NOT NULL,
    ANO_BASE                        INTEGER,
    ATUALIZACAO_MONETARIA           NUMERIC(15,2),
    AUTORIZACAO                     VARCHAR(1),
    BANCO                           INTEGER,
    CLIENTE                         INTEGER,
    CODIGO_MUNICIPIO                VARCHAR(10),
    CODIGO_RECEITA_TRIBUTO          VARCHAR(10),
    DEPARTAMENTO                    INTEGER,
    DIG_AGENCIA_FAVORECIDO          VARCHAR(2),
    DTA_CONTABIL                    TIMESTAMP,
    DTA_EMISSAO                     TIMESTAMP,
    DTA_ENVIO_EMAIL_AUTOMATICO      TIMESTAMP,
    DTA_VENCIMENTO                  TIMESTAMP,
    DUPLICATA                       VARCHAR(4),
    EMPRESA                         INTEGER,
    ENVIADO_EMAIL_AUTOMATICO        VARCHAR(1),
    FATOPERACAO                     INTEGER,
    HISTORICO                       VARCHAR(200),
    MES_ANO_COMPETENCIA             VARCHAR(7),
    NOSSONUMERO                     VARCHAR(30),
    NUMERO_REFERENCIA               VARCHAR(30),
    OPCAO_PAGAMENTO                 VARCHAR(2),
    OPCAO_RETIRADA_CRVL             VARCHAR(2),
    OPERACAO                        INTEGER,
    ORIGEM                          INTEGER,
    PAGAR_RECEBER                   VARCHAR(1),
    PERC_RECEITA_BRUTA_ACUM         NUMERIC(9,4),
    PERIODO_APURACAO                TIMESTAMP,
    PLACA_VEICULO                   VARCHAR(10),
    RENAVAM                         VARCHAR(20),
    REVENDA                         INTEGER,
    STATUS                          VARCHAR(10),
    TIPO                            VARCHAR(10),
    TIPO_COBRANCA                   VARCHAR(2),
    TITULO                          INTEGER,
    UF_PLACA                        VARCHAR(2),
    USUARIO                         INTEGER,
    USUARIO_PREVISAO                INTEGER,
    VAL_OUTRAS_ENTIDADES            NUMERIC(15,2),
    VAL_PREVISTO_PAGTO_INSS         NUMERIC(15,2),
    VAL_RECEITA_BRUTA_ACUM          NUMERIC(15,2),
    VAL_TITULO                      NUMERIC(15,2),
    CONSTRAINT PK_FIN_TITULO_ORIGEM PRIMARY KEY (ID_TITULO_ORIGEM)
);

CREATE TABLE FIN_TITULO_PAGAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TITULO                          INTEGER NOT NULL,
    DUPLICATA                       VARCHAR(4) NOT NULL,
    CLIENTE                         INTEGER NOT NULL,
    TIPO                            VARCHAR(10) NOT NULL,
    NRO_PAGAMENTO                   INTEGER NOT NULL,
    BANCO                           INTEGER,
    CAIXA                           INTEGER,
    CLIENTE_PGTO                    INTEGER,
    DEPARTAMENTO                    INTEGER,
    DTA_CONTABIL                    TIMESTAMP,
    DTA_PAGAMENTO                   TIMESTAMP,
    DUPLICATA_PGTO                  VARCHAR(4),
    EMPRESA_PGTO                    INTEGER,
    GRUPO                           INTEGER,
    OPERACAO                        INTEGER,
    ORIGEM                          INTEGER,
    REFCRUZADA                      INTEGER,
    REVENDA_PAGAMENTO               INTEGER,
    REVENDA_PGTO                    INTEGER,
    REVENDA_REFCRUZADA              INTEGER,
    TIPO_COBRANCA                   VARCHAR(2),
    TIPO_PGTO                       VARCHAR(10),
    TITULO_PGTO                     INTEGER,
    TRANSACAO                       INTEGER,
    USUARIO                         INTEGER,
    VAL_ACRESCIMO                   NUMERIC(15,2),
    VAL_BONUS                       NUMERIC(15,2),
    VAL_CONTRIBUICAO                NUMERIC(15,2),
    VAL_DESCONTO                    NUMERIC(15,2),
    VAL_FLOOR_PLAN                  NUMERIC(15,2),
    VAL_HOLD_BACK                   NUMERIC(15,2),
    VAL_MULTA                       NUMERIC(15,2),
    VAL_PAGAMENTO                   NUMERIC(15,2),
    CONSTRAINT PK_FIN_TITULO_PAGAMENTO PRIMARY KEY (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)
);
