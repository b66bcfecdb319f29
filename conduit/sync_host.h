/* The interface between the handheld sync driver and a conduit library: the records the driver
   hands to the conduit's entry points, the sync-manager and log services the driver offers
   through a table of functions the conduit binds at load, and the entry points' names. Plain C,
   so any driver can load a conduit with dlopen and find its functions by name. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sync types. */
enum { RUR_SYNC_OPEN_CLOSE = 2, RUR_SYNC_EXPORT = 3, RUR_SYNC_DO_NOTHING = 6 };

/* Results of the sync-manager services. */
enum { RUR_SYNC_OK = 0, RUR_SYNC_NOT_FOUND = 0x4003, RUR_SYNC_FAILED = 0x4001 };

/* Log activities of the sync log. */
enum { RUR_LOG_TEXT = -1, RUR_LOG_START = 19, RUR_LOG_OK = 20, RUR_LOG_FAILED = 21, RUR_LOG_CREATE_FAILED = 22 };

/* The sync properties of one run (OpenConduit). */
typedef struct RurSyncProperties {
    int32_t syncType;
    char reserved[768];
    uint32_t remoteDatabase; /* handed unchanged to the open call */
} RurSyncProperties;

/* The sync preference (ConfigureConduit): the sync type in and out. */
typedef struct RurSyncPreference {
    char reserved[516];
    uint32_t permanent; /* set to 0 by the conduit */
    int32_t syncType;
} RurSyncPreference;

/* The configuration record (CfgConduit), 352 bytes. */
typedef struct RurCfgConduitInfo {
    uint32_t version; /* must be 1 */
    char reserved[336];
    int32_t syncCurrent; /* the type the dialog starts with */
    int32_t syncNew;     /* the type chosen */
    int32_t syncPermanent;
} RurCfgConduitInfo;

/* The request record of GetConduitInfo type 0. */
typedef struct RurConduitInfoRequest {
    uint32_t version; /* must be 1 */
    uint32_t size;    /* must be 80 */
} RurConduitInfoRequest;

/* Creating a handheld database; the call sets `handle`. */
typedef struct RurCreateDatabase {
    uint8_t handle;
    uint32_t creator;
    uint8_t card;
    char name[32];
    uint32_t type;
} RurCreateDatabase;

/* The application-info block: read fills the buffer and sets bytesUsed; write stores bytesUsed
   bytes of it. */
typedef struct RurAppInfo {
    uint32_t bufferSize;
    uint32_t bytesUsed;
    uint8_t* buffer;
} RurAppInfo;

/* One record to write: a record id already on the handheld is replaced. */
typedef struct RurRecord {
    uint8_t database;
    uint32_t recordId;
    uint16_t category;
    uint32_t bytesUsed;
    uint32_t bufferSize;
    const uint8_t* buffer;
} RurRecord;

/* The services of the driver. Every call returns RUR_SYNC_OK or an error number. */
typedef struct RurSyncHost {
    uint32_t size; /* sizeof(RurSyncHost) as the driver knows it */
    int32_t (*registerConduit)(uint32_t* conduitId);
    int32_t (*unregisterConduit)(uint32_t conduitId);
    int32_t (*openDatabase)(uint32_t remoteDatabase, uint8_t card, uint8_t* handle, uint8_t mode);
    int32_t (*createDatabase)(RurCreateDatabase* request);
    int32_t (*closeDatabase)(uint8_t handle);
    int32_t (*readAppInfo)(uint8_t handle, RurAppInfo* block);
    int32_t (*writeAppInfo)(uint8_t handle, const RurAppInfo* block);
    /* Records may be written now: every record of the database is removed. */
    int32_t (*purgeRecords)(uint8_t handle);
    int32_t (*writeRecord)(const RurRecord* record);
    void (*logAdd)(const char* text, int32_t activity);
} RurSyncHost;

/* The entry points of a conduit library. */
typedef int32_t (*RurBindSyncHostFn)(const RurSyncHost* host);
typedef int32_t (*RurOpenConduitFn)(void* manager, RurSyncProperties* properties);
typedef int32_t (*RurGetConduitNameFn)(char* buffer, uint16_t length);
typedef uint32_t (*RurGetConduitVersionFn)(void);
typedef int32_t (*RurGetConduitInfoFn)(int32_t infoType, void* request, void* output, uint32_t* outputSize);
typedef int32_t (*RurConfigureConduitFn)(RurSyncPreference* preference);
typedef int32_t (*RurCfgConduitFn)(int32_t configType, void* record, uint32_t* recordSize);

#define RUR_BIND_SYNC_HOST "BindSyncHost"
#define RUR_OPEN_CONDUIT "OpenConduit"
#define RUR_GET_CONDUIT_NAME "GetConduitName"
#define RUR_GET_CONDUIT_VERSION "GetConduitVersion"
#define RUR_GET_CONDUIT_INFO "GetConduitInfo"
#define RUR_CONFIGURE_CONDUIT "ConfigureConduit"
#define RUR_CFG_CONDUIT "CfgConduit"

/* Result codes of the entry points. */
enum {
    RUR_CONDUIT_CANCELLED = -1,
    RUR_CONDUIT_VERSION = 0x101,
    RUR_CONDUIT_BAD_INFO_TYPE = 0x1070,
    RUR_CONDUIT_NO_BUFFER = 0x1071,
    RUR_CONDUIT_BAD_SIZE = 0x1073,
    RUR_CONDUIT_NO_RECORD = 0x1074,
    RUR_CONDUIT_BAD_REQUEST = 0x1075,
    RUR_CONDUIT_NO_SIZE = 0x1077,
    RUR_CONDUIT_CFG_NO_SIZE = 0x1078,
    RUR_CONDUIT_CFG_BAD_TYPE = 0x1079,
    RUR_CONDUIT_CFG_BAD_SIZE = 0x107A,
    RUR_CONDUIT_CFG_BAD_VERSION = 0x107B,
    RUR_CONDUIT_NO_HOST = 0x107F /* OpenConduit before the driver bound its services */
};

#ifdef __cplusplus
}
#endif
