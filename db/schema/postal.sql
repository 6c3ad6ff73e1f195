-- Postal-code database (a separate, read-only database): streets,
-- districts, cities, states and street types, queried by postal code.
--
-- Dialect 1, default character set WIN1252. The tables have no key and no
-- constraint. Run after CREATE DATABASE with isql-fb or the script runner
-- of the program.

-- Streets of the postal-code database, one row per postal code.
CREATE TABLE CADLOGRADOURO (
    CODLOG       INTEGER,
    CODCIDADE    INTEGER,
    NOMELOG      VARCHAR(60),
    CODBAIRROINI INTEGER,
    CODBAIRROFIM INTEGER,
    COMPLEMENTO  VARCHAR(30),
    CODTIPOLOG   INTEGER,
    CEP          VARCHAR(20)
);

-- Districts of the postal-code database.
CREATE TABLE CADBAIRRO (
    NOMEBAIRRO VARCHAR(60),
    CODBAIRRO  INTEGER,
    CODCIDADE  INTEGER
);

-- Cities of the postal-code database.
CREATE TABLE CADCIDADE (
    NOMECIDADE VARCHAR(60),
    CODCIDADE  INTEGER,
    CODESTADO  INTEGER,
    CEPLOCAL   VARCHAR(20)
);

-- States of the postal-code database.
CREATE TABLE CADESTADO (
    SIGLA      VARCHAR(2),
    CODESTADO  INTEGER,
    NOMEESTADO VARCHAR(20),
    CODPAIS    INTEGER
);

-- Street types of the postal-code database (avenue, street, ...): the
-- abbreviation is placed before the street name.
CREATE TABLE CADTIPOSLOG (
    CODTIPOLOG   INTEGER,
    ABREVTIPOLOG VARCHAR(20)
);
