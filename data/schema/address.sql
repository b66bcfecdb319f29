-- The address database: every table, key, index and the handheld export view that the programs
-- read and write. Applied to an empty SQLite file it gives a new, empty address database; the
-- rows it needs to be usable (the "none" rows, the first administrator, the version) come from
-- seed.sql.
--
-- Conventions:
--   * ids are INTEGER and are assigned by the program from the id range of each database copy,
--     so no key is AUTOINCREMENT;
--   * texts are TEXT COLLATE NOCASE, so comparisons and sorting ignore letter case;
--   * timestamps are local time as TEXT 'YYYY-MM-DD HH:MM:SS.fff', dates TEXT 'YYYY-MM-DD';
--   * flags are INTEGER, 1 set, 0 or NULL clear;
--   * a reference of NULL means "none"; lookup lists also hold a row with id 0 standing for
--     "none", which joins for display rely on;
--   * references are not declared as foreign keys: the program deletes dependent rows itself, in
--     its own order, and never relies on the database refusing an unknown id.

-- ---------------------------------------------------------------------------------------------
-- Users, groups and the database version
-- ---------------------------------------------------------------------------------------------

-- One row per user. PASSWORD holds a salted one-way hash, never the password itself.
-- The 15 right flags read: OWN records, records of the user's GROUPs, ALL records; READ, EDIT,
-- CREATE, DELETE, EXTRACT (handheld export). User 1 is the built-in administrator.
CREATE TABLE KONTAKTUSER (
    USERID            INTEGER PRIMARY KEY,
    USERNAME          TEXT COLLATE NOCASE,
    PASSWORD          TEXT,
    SURNAME           TEXT COLLATE NOCASE,
    FIRSTNAME         TEXT COLLATE NOCASE,
    PHONE             TEXT COLLATE NOCASE,
    FAX               TEXT COLLATE NOCASE,
    EMAIL             TEXT COLLATE NOCASE,
    RIGHTOWNREAD      INTEGER DEFAULT 0,
    RIGHTOWNEDIT      INTEGER DEFAULT 0,
    RIGHTOWNCREATE    INTEGER DEFAULT 0,
    RIGHTOWNDELETE    INTEGER DEFAULT 0,
    RIGHTOWNEXTRACT   INTEGER DEFAULT 0,
    RIGHTGROUPREAD    INTEGER DEFAULT 0,
    RIGHTGROUPEDIT    INTEGER DEFAULT 0,
    RIGHTGROUPCREATE  INTEGER DEFAULT 0,
    RIGHTGROUPDELETE  INTEGER DEFAULT 0,
    RIGHTGROUPEXTRACT INTEGER DEFAULT 0,
    RIGHTALLREAD      INTEGER DEFAULT 0,
    RIGHTALLEDIT      INTEGER DEFAULT 0,
    RIGHTALLCREATE    INTEGER DEFAULT 0,
    RIGHTALLDELETE    INTEGER DEFAULT 0,
    RIGHTALLEXTRACT   INTEGER DEFAULT 0
);
CREATE INDEX KONTAKTUSER_USERNAME ON KONTAKTUSER (USERNAME);

-- One row per user group. Group 1 is the administrators' group; group 0 is the "none" row and
-- is never offered as a group to join.
CREATE TABLE KONTAKTGROUP (
    GROUPID   INTEGER PRIMARY KEY,
    GROUPNAME TEXT COLLATE NOCASE
);

-- Group memberships. A user's groups are sorted by PRIMGROUP; the first is his default group,
-- which new records take as their owner group.
CREATE TABLE GROUP_USER_REL (
    GROUPID   INTEGER NOT NULL,
    USERID    INTEGER NOT NULL,
    PRIMGROUP INTEGER DEFAULT 0,
    PRIMARY KEY (GROUPID, USERID)
);
CREATE INDEX GROUP_USER_REL_USERID ON GROUP_USER_REL (USERID, PRIMGROUP);

-- Numeric settings of the database itself; the row 'DBVERSION' names the schema version
-- (4 and above: group order by PRIMGROUP; 7 and above: the e-mail archive tables).
CREATE TABLE CONFIGINFO (
    TAGNAME TEXT COLLATE NOCASE PRIMARY KEY,
    NUMVAL  INTEGER
);

-- ---------------------------------------------------------------------------------------------
-- Addresses
-- ---------------------------------------------------------------------------------------------

-- One address (a company or a private address) per row. Every address has exactly one person
-- with DEFAULTPERSON = 1. DATECHANGED is renewed by every change of the address or of its
-- default person. ISHEADQUARTER is 1 exactly while ADDR_HEADQUARTER_REL lists the address.
CREATE TABLE ADDRESS (
    ADDRESSID              INTEGER PRIMARY KEY,
    USERID                 INTEGER,              -- owner user, KONTAKTUSER.USERID
    GROUPID                INTEGER,              -- owner group, KONTAKTGROUP.GROUPID
    DATECREATED            TEXT,
    DATECHANGED            TEXT,
    CUSTOMERNO             TEXT COLLATE NOCASE,
    COMPANYNAME            TEXT COLLATE NOCASE,
    ADDRESSLINE2           TEXT COLLATE NOCASE,
    STREET                 TEXT COLLATE NOCASE,
    ZIP_STREET             TEXT COLLATE NOCASE,
    CITY                   TEXT COLLATE NOCASE,
    POSTBOX                TEXT COLLATE NOCASE,
    ZIP_POSTBOX            TEXT COLLATE NOCASE,
    COUNTY                 TEXT COLLATE NOCASE,
    CCODEID                INTEGER,              -- COUNTRYCODE.CCODEID
    VATNO                  TEXT COLLATE NOCASE,
    WWW                    TEXT COLLATE NOCASE,
    INFO                   TEXT COLLATE NOCASE,
    PRIVATE                INTEGER,
    TYPEID                 INTEGER,              -- ADDRESSTYPE.TYPEID
    CATEGORYID             INTEGER,              -- ADDRESSCATEGORY.CATEGORYID
    ISHEADQUARTER          INTEGER,              -- 1 or NULL
    HEADQUARTERID          INTEGER,              -- ADDRESS.ADDRESSID of the head office
    SIZEID                 INTEGER,              -- COMPANYSIZE.SIZEID
    BRANCHID               INTEGER,              -- BRANCHE.BRANCHID
    INTERESTGROUPID1       INTEGER,              -- INTERESTGROUP.INTERESTGROUPID
    INTERESTGROUPID2       INTEGER,              -- INTERESTGROUP.INTERESTGROUPID
    ABC_ID                 INTEGER,              -- ABC_GROUP.ABC_ID
    AREAID                 INTEGER,              -- AREA.AREAID
    STATUSNEW              INTEGER,
    STATUSMAILING          INTEGER,
    STATUSACTIVE           INTEGER,
    STATUSMAILINGONCE      INTEGER,
    BANK_ACCOUNT           TEXT COLLATE NOCASE,
    BANK_CODE              TEXT COLLATE NOCASE,
    BANK_NAME              TEXT COLLATE NOCASE,
    CCARD_INSTITUT_ID      INTEGER,              -- CCARD_INSTITUT.CCARD_INSTITUT_ID
    CCARDNUMBER            TEXT COLLATE NOCASE,
    CCARDVALID             TEXT COLLATE NOCASE,  -- MMYY as typed, without the slash
    ADDR_FREESELECTION1_ID INTEGER,
    ADDR_FREESELECTION2_ID INTEGER,
    ADDR_FREESELECTION3_ID INTEGER,
    FREEFIELD1             TEXT COLLATE NOCASE,
    FREEFIELD2             TEXT COLLATE NOCASE,
    FREEFIELD3             TEXT COLLATE NOCASE
);
CREATE INDEX ADDRESS_OWNER ON ADDRESS (USERID, GROUPID);
CREATE INDEX ADDRESS_GROUPID ON ADDRESS (GROUPID);
CREATE INDEX ADDRESS_HEADQUARTERID ON ADDRESS (HEADQUARTERID);
CREATE INDEX ADDRESS_COMPANYNAME ON ADDRESS (COMPANYNAME);
CREATE INDEX ADDRESS_ADDRESSLINE2 ON ADDRESS (ADDRESSLINE2);
CREATE INDEX ADDRESS_CITY ON ADDRESS (CITY);

-- The addresses that are head offices, at most one row each.
CREATE TABLE ADDR_HEADQUARTER_REL (
    ADDRESSID INTEGER PRIMARY KEY
);

-- The three free-selection lookup lists of addresses.
CREATE TABLE ADDR_FREESELECTION1 (
    ADDR_FREESELECTION1_ID   INTEGER PRIMARY KEY,
    ADDR_FREESELECTION1_NAME TEXT COLLATE NOCASE
);
CREATE TABLE ADDR_FREESELECTION2 (
    ADDR_FREESELECTION2_ID   INTEGER PRIMARY KEY,
    ADDR_FREESELECTION2_NAME TEXT COLLATE NOCASE
);
CREATE TABLE ADDR_FREESELECTION3 (
    ADDR_FREESELECTION3_ID   INTEGER PRIMARY KEY,
    ADDR_FREESELECTION3_NAME TEXT COLLATE NOCASE
);

-- ---------------------------------------------------------------------------------------------
-- Persons
-- ---------------------------------------------------------------------------------------------

-- The contact persons of an address. BIRTHDATE_DAY is the birthday's position counted from the
-- start of the current year, computed locally at every start and never journalled.
CREATE TABLE PERSON (
    PERSONID               INTEGER PRIMARY KEY,
    ADDRESSID              INTEGER,              -- ADDRESS.ADDRESSID
    DEFAULTPERSON          INTEGER,              -- 1 for the default person of the address
    TITLEID                INTEGER,              -- TITLE.TITLEID
    REFID                  INTEGER,              -- ANREDE.REFID
    RANGID                 INTEGER,              -- RANG.RANGID
    FUNCID                 INTEGER,              -- FUNCTIONEXTERNAL.FUNCID
    PERS_FREESELECTION1_ID INTEGER,              -- PERS_FREESELECTION1
    FIRSTNAME              TEXT COLLATE NOCASE,
    SURNAME                TEXT COLLATE NOCASE,
    SALUTTEXT              TEXT COLLATE NOCASE,  -- salutation line of a letter
    PHONE1                 TEXT COLLATE NOCASE,
    PHONE2                 TEXT COLLATE NOCASE,
    FAX                    TEXT COLLATE NOCASE,
    MOBILE                 TEXT COLLATE NOCASE,
    EMAIL                  TEXT COLLATE NOCASE,  -- one address or a comma-separated list
    ADDRESSLINE2           TEXT COLLATE NOCASE,
    FREEFIELD1             TEXT COLLATE NOCASE,
    INFO                   TEXT COLLATE NOCASE,
    BIRTHDATE              TEXT,                 -- 'YYYY-MM-DD'
    BIRTHDATE_DAY          INTEGER,
    BIRTHDATE_REMIND       INTEGER DEFAULT 0
);
-- The persons of an address in the order the search lists them (default flag, then id). SURNAME
-- rides along so a search by surname tests each person in the index and reads only the rows
-- that match.
CREATE INDEX PERSON_ADDRESSID ON PERSON (ADDRESSID, DEFAULTPERSON, PERSONID, SURNAME);
CREATE INDEX PERSON_SURNAME ON PERSON (SURNAME);
-- The import's check for a person anywhere seeks by surname and first name (in the order of the
-- ids, the first found wins), not through every person of a common surname.
CREATE INDEX PERSON_SURNAME_FIRSTNAME ON PERSON (SURNAME, FIRSTNAME);
-- The birthday list's coming days seek by the birthday's month and day ('MM-DD'), which stay as
-- they are when BIRTHDATE_DAY is rewritten at a day's start.
CREATE INDEX PERSON_BIRTHDATE_MONTHDAY ON PERSON (substr(BIRTHDATE, 6, 5));

-- The free-selection lookup list of persons.
CREATE TABLE PERS_FREESELECTION1 (
    PERS_FREESELECTION1_ID   INTEGER PRIMARY KEY,
    PERS_FREESELECTION1_NAME TEXT COLLATE NOCASE
);

-- ---------------------------------------------------------------------------------------------
-- Lookup lists (id, name); each holds a row with id 0 and a blank name for "none"
-- ---------------------------------------------------------------------------------------------

-- Salutations ("Herr", "Frau", ...).
CREATE TABLE ANREDE (
    REFID   INTEGER PRIMARY KEY,
    REFTEXT TEXT COLLATE NOCASE
);

-- Academic titles: TITLETEXT as written in the address block, TITLETEXTADDR as used in the
-- salutation of a letter (NULL when there is none).
CREATE TABLE TITLE (
    TITLEID       INTEGER PRIMARY KEY,
    TITLETEXT     TEXT COLLATE NOCASE,
    TITLETEXTADDR TEXT COLLATE NOCASE
);

-- Ranks of persons, ordered by RANGVALUE.
CREATE TABLE RANG (
    RANGID    INTEGER PRIMARY KEY,
    RANGVALUE INTEGER,
    RANGTEXT  TEXT COLLATE NOCASE
);

-- Functions of persons.
CREATE TABLE FUNCTIONEXTERNAL (
    FUNCID   INTEGER PRIMARY KEY,
    FUNCNAME TEXT COLLATE NOCASE
);

-- Countries: CODE is the upper-case short code shown in lists and used for the post-code
-- lookup ("D", "A", "CH"), COUNTRY the name printed in addresses.
CREATE TABLE COUNTRYCODE (
    CCODEID INTEGER PRIMARY KEY,
    CODE    TEXT COLLATE NOCASE,
    COUNTRY TEXT COLLATE NOCASE
);

-- Company sizes; SIZEVALUE is a decimal text from 1 to 9999.
CREATE TABLE COMPANYSIZE (
    SIZEID    INTEGER PRIMARY KEY,
    SIZEVALUE TEXT COLLATE NOCASE
);

-- Business types; BRANCHID is the number the user gives the branch (1 to 9999).
CREATE TABLE BRANCHE (
    BRANCHID   INTEGER PRIMARY KEY,
    BRANCHNAME TEXT COLLATE NOCASE
);

-- Sales areas.
CREATE TABLE AREA (
    AREAID   INTEGER PRIMARY KEY,
    AREANAME TEXT COLLATE NOCASE
);

-- Address categories (kind of contact).
CREATE TABLE ADDRESSCATEGORY (
    CATEGORYID   INTEGER PRIMARY KEY,
    CATEGORYNAME TEXT COLLATE NOCASE
);

-- ABC classes of addresses.
CREATE TABLE ABC_GROUP (
    ABC_ID   INTEGER PRIMARY KEY,
    ABC_NAME TEXT COLLATE NOCASE
);

-- Interests; an address has up to two.
CREATE TABLE INTERESTGROUP (
    INTERESTGROUPID INTEGER PRIMARY KEY,
    INTERESTNAME    TEXT COLLATE NOCASE
);

-- Credit-card institutes.
CREATE TABLE CCARD_INSTITUT (
    CCARD_INSTITUT_ID   INTEGER PRIMARY KEY,
    CCARD_INSTITUT_NAME TEXT COLLATE NOCASE
);

-- Address types; the first 16 also become the handheld's address categories.
CREATE TABLE ADDRESSTYPE (
    TYPEID   INTEGER PRIMARY KEY,
    TYPENAME TEXT COLLATE NOCASE
);

-- Types of history entries; entries with TYPEID NULL show as type 0.
CREATE TABLE REPORTTYPE (
    TYPEID   INTEGER PRIMARY KEY,
    TYPENAME TEXT COLLATE NOCASE
);

-- Free-selection list of history entries; only its "none" row is kept by the consistency check.
CREATE TABLE REP_FREESELECTION1 (
    REP_FREESELECTION1_ID   INTEGER PRIMARY KEY,
    REP_FREESELECTION1_NAME TEXT COLLATE NOCASE
);

-- ---------------------------------------------------------------------------------------------
-- Contact history and follow-up actions
-- ---------------------------------------------------------------------------------------------

-- History entries (contacts) of an address and one of its persons. ATTACHMENT holds an embedded
-- file, zlib-compressed and written as upper-case hexadecimal text; FILENAME is its name, or the
-- full path of a linked file when ATTACHMENT is empty.
CREATE TABLE REPORT (
    REPORTID       INTEGER PRIMARY KEY,
    ADDRESSID      INTEGER,                      -- ADDRESS.ADDRESSID
    PERSONID       INTEGER,                      -- PERSON.PERSONID
    TYPEID         INTEGER,                      -- REPORTTYPE.TYPEID, NULL = type 0
    USERID         INTEGER,                      -- owner: last user who changed it
    DATECREATED    TEXT,
    DATECHANGED    TEXT,
    REPORTTEXT     TEXT COLLATE NOCASE,
    FILENAME       TEXT COLLATE NOCASE,
    ATTACHMENT     TEXT,
    NEXTACTIONTEXT TEXT COLLATE NOCASE,
    NEXTACTIONDATE TEXT                          -- 'YYYY-MM-DD'
);
CREATE INDEX REPORT_ADDRESSID ON REPORT (ADDRESSID);
CREATE INDEX REPORT_PERSONID ON REPORT (PERSONID);
CREATE INDEX REPORT_USERID ON REPORT (USERID);
CREATE INDEX REPORT_DATECREATED ON REPORT (DATECREATED);

-- Follow-up actions. An action is open while DATEDONE is NULL and due when the date of
-- DATEACTION is today or earlier; it keeps its row, without address, when its address is deleted.
CREATE TABLE NEXTACTIONS (
    ACTIONID     INTEGER PRIMARY KEY,
    ADDRESSID    INTEGER,                        -- ADDRESS.ADDRESSID or NULL
    RYTHM        INTEGER,                        -- NEXTACTIONRYTHM.RYTHMID
    IMPORTANCE   INTEGER,                        -- NEXTACTIONIMPORT.IMPORTANCE or NULL
    KONTAKTUSER  INTEGER,                        -- responsible user or NULL
    KONTAKTGROUP INTEGER,                        -- responsible group or NULL
    DATEACTION   TEXT,
    DATECREATED  TEXT,
    DATEDONE     TEXT,                           -- NULL while open
    DONEBYUSER   INTEGER,
    ACTIONTEXT   TEXT COLLATE NOCASE
);
CREATE INDEX NEXTACTIONS_ADDRESSID ON NEXTACTIONS (ADDRESSID, DATEDONE);
CREATE INDEX NEXTACTIONS_DATEACTION ON NEXTACTIONS (DATEACTION);

-- Repetitions of follow-up actions: 1 once, 2 daily, 3 weekly, 4 monthly, 5 yearly.
CREATE TABLE NEXTACTIONRYTHM (
    RYTHMID INTEGER PRIMARY KEY,
    TEXT_D  TEXT COLLATE NOCASE,
    TEXT_E  TEXT COLLATE NOCASE
);

-- Importance levels of follow-up actions; lower numbers sort first.
CREATE TABLE NEXTACTIONIMPORT (
    IMPORTANCE INTEGER PRIMARY KEY,
    TEXT_D     TEXT COLLATE NOCASE,
    TEXT_E     TEXT COLLATE NOCASE
);

-- ---------------------------------------------------------------------------------------------
-- E-mail archive (database version 7 and above)
-- ---------------------------------------------------------------------------------------------

-- One archived mail. CREATEDATE is the mail's own date as a timestamp.
CREATE TABLE email (
    emailid    INTEGER PRIMARY KEY,
    createdate TEXT,
    text_ascii TEXT COLLATE NOCASE,
    text_html  TEXT COLLATE NOCASE,
    messageid  TEXT,
    subject    TEXT COLLATE NOCASE
);
CREATE INDEX email_messageid ON email (messageid);

-- One row per distinct mail address, in lower case; rows are only added.
CREATE TABLE EmailAdr (
    EmailAdrID INTEGER PRIMARY KEY,
    Adresse    TEXT COLLATE NOCASE
);
CREATE INDEX EmailAdr_Adresse ON EmailAdr (Adresse);

-- The header-field names a mail address can stand in: "FROM", "TO", "CC".
CREATE TABLE EmailHeaderField (
    EmailHeaderFieldID INTEGER PRIMARY KEY,
    HeaderField        TEXT COLLATE NOCASE
);

-- Mails and their addresses, one row per address of a mail's From, To and CC lists; an address
-- that stands twice in one list gives two equal rows, so there is no key.
CREATE TABLE EmailAdrRel (
    EmailID            INTEGER,
    EmailAdrID         INTEGER,
    EmailHeaderFieldID INTEGER
);
CREATE INDEX EmailAdrRel_EmailID ON EmailAdrRel (EmailID);
CREATE INDEX EmailAdrRel_EmailAdrID ON EmailAdrRel (EmailAdrID);

-- ---------------------------------------------------------------------------------------------
-- Handheld export
-- ---------------------------------------------------------------------------------------------

-- One row per person with its address joined in, as the handheld export reads it; USERID and
-- GROUPID are the address's owners on which the extract rights are judged. Persons without
-- country, rank or title are kept (the joins are outer joins).
CREATE VIEW PALMEXPORT AS
SELECT
    ADDRESS.ADDRESSID   AS ADDRESSID,
    ADDRESS.COMPANYNAME AS COMPANYNAME,
    ADDRESS.STREET      AS STREET,
    ADDRESS.ZIP_STREET  AS ZIP_STREET,
    ADDRESS.CITY        AS CITY,
    ADDRESS.WWW         AS WWW,
    ADDRESS.INFO        AS addressinfo,
    COUNTRYCODE.CODE    AS CODE,
    PERSON.PERSONID     AS PERSONID,
    PERSON.SURNAME      AS SURNAME,
    PERSON.FIRSTNAME    AS FIRSTNAME,
    PERSON.PHONE1       AS PHONE1,
    PERSON.PHONE2       AS PHONE2,
    PERSON.FAX          AS FAX,
    PERSON.MOBILE       AS MOBILE,
    PERSON.EMAIL        AS EMAIL,
    PERSON.INFO         AS PERSONINFO,
    PERSON.BIRTHDATE    AS BIRTHDATE,
    RANG.RANGTEXT       AS RANGTEXT,
    TITLE.TITLETEXT     AS TITLETEXT,
    ADDRESS.TYPEID      AS TYPEID,
    ADDRESS.USERID      AS USERID,
    ADDRESS.GROUPID     AS GROUPID
FROM PERSON
    JOIN ADDRESS ON ADDRESS.ADDRESSID = PERSON.ADDRESSID
    LEFT JOIN COUNTRYCODE ON COUNTRYCODE.CCODEID = ADDRESS.CCODEID
    LEFT JOIN RANG ON RANG.RANGID = PERSON.RANGID
    LEFT JOIN TITLE ON TITLE.TITLEID = PERSON.TITLEID;
