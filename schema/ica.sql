-- Vehicle marketplace mirror and its message log.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

CREATE TABLE ICA_ACESSORIO (
    ID                              INTEGER NOT NULL,
    DISPONIVEL_CATALOGO             VARCHAR(1),
    NOME                            VARCHAR(60),
    CONSTRAINT PK_ICA_ACESSORIO PRIMARY KEY (ID)
);

CREATE TABLE ICA_ANUNCIO (
    ID                              INTEGER NOT NULL,
    ANO_FABRICACAO                  INTEGER,
    ANO_MODELO                      INTEGER,
    DESCRICAO                       VARCHAR(1000),
    DTA_ALTERACAO                   TIMESTAMP,
    DTA_CRIACAO                     TIMESTAMP,
    EMPRESA                         INTEGER,
    ID_COMBUSTIVEL                  INTEGER,
    ID_COR                          INTEGER,
    ID_VERSAO                       INTEGER,
    KILOMETRAGEM                    INTEGER,
    PLACA                           VARCHAR(10),
    PORTAS                          INTEGER,
    PRECO                           NUMERIC(15,2),
    PRECO_REVENDA                   NUMERIC(15,2),
    PRIORIDADE                      INTEGER,
    RECURSO1                        VARCHAR(1),
    REVENDA                         INTEGER,
    VEICULO                         VARCHAR(20),
    CONSTRAINT PK_ICA_ANUNCIO PRIMARY KEY (ID)
);

CREATE TABLE ICA_ANUNCIO_FOTO (
    ID_ANUNCIO                      INTEGER NOT NULL,
    ID_FOTO                         INTEGER NOT NULL,
    CONSTRAINT PK_ICA_ANUNCIO_FOTO PRIMARY KEY (ID_ANUNCIO, ID_FOTO)
);

CREATE TABLE ICA_COMBUSTIVEL (
    ID                              INTEGER NOT NULL,
    NOME                            VARCHAR(60),
    CONSTRAINT PK_ICA_COMBUSTIVEL PRIMARY KEY (ID)
);

CREATE TABLE ICA_COR (
    ID                              INTEGER NOT NULL,
    NOME                            VARCHAR(60),
    CONSTRAINT PK_ICA_COR PRIMARY KEY (ID)
);

CREATE TABLE ICA_MARCA (
    ID                              INTEGER NOT NULL,
    NOME                            VARCHAR(60),
    CONSTRAINT PK_ICA_MARCA PRIMARY KEY (ID)
);

CREATE TABLE ICA_MODELO (
    ID                              INTEGER NOT NULL,
    ID_MARCA                        INTEGER,
    NOME                            VARCHAR(60),
    CONSTRAINT PK_ICA_MODELO PRIMARY KEY (ID)
);

CREATE TABLE ICA_PLANO_REVENDA (
    ID_DEALER                       INTEGER NOT NULL,
    ID_PLANO                        INTEGER NOT NULL,
    ID_PROVEDOR                     INTEGER,
    NOVO_USADO                      VARCHAR(1),
    PRIORIDADE1                     INTEGER,
    PRIORIDADE1_UTILIZADA           INTEGER,
    PRIORIDADE2                     INTEGER,
    PRIORIDADE2_UTILIZADA           INTEGER,
    PRIORIDADE3                     INTEGER,
    PRIORIDADE3_UTILIZADA           INTEGER,
    PRIORIDADE4                     INTEGER,
    PRIORIDADE4_UTILIZADA           INTEGER,
    PRIORIDADE5                     INTEGER,
    PRIORIDADE5_UTILIZADA           INTEGER,
    RECURSO1                        INTEGER,
    RECURSO1_UTILIZADO              INTEGER,
    RECURSO2                        INTEGER,
    RECURSO3                        INTEGER,
    CONSTRAINT PK_ICA_PLANO_REVENDA PRIMARY KEY (ID_DEALER, ID_PLANO)
);

CREATE TABLE ICA_TRANSMISSAO (
    ID                              INTEGER NOT NULL,
    NOME                            VARCHAR(60),
    CONSTRAINT PK_ICA_TRANSMISSAO PRIMARY KEY (ID)
);

CREATE TABLE ICA_VERSAO (
    ID                              INTEGER NOT NULL,
    ANO_FINAL                       INTEGER,
    ANO_INICIAL                     INTEGER,
    ID_MARCA                        INTEGER,
    ID_MODELO                       INTEGER,
    NOME                            VARCHAR(60),
    CONSTRAINT PK_ICA_VERSAO PRIMARY KEY (ID)
);

-- No key: rows are only appended and read in bulk.
CREATE TABLE LOG (
    CONTEUDO                        BLOB SUB_TYPE TEXT,
    DTA_HORA                        TIMESTAMP
);
