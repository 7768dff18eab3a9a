// Type information: what a type library says about a server's interfaces, event interfaces and
// classes, read by containers (property browsers, event hookup) through ITypeLib and ITypeInfo.
//
// A library is described once, in C++, by a TypeLibraryDesc (registrar.h): each interface names the
// dispatch members it has (the same DispMember list its object's IDispatch answers from), and each
// class its default interface and default event interface. CreateTypeLib turns that description
// into objects; they keep a copy of it, so they outlive the module that described them.
#pragma once

#include "platform/com/dispatch.h"

struct ITypeLib;

using HREFTYPE = DWORD;

enum TYPEKIND {
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
};

constexpr WORD TYPEFLAG_FAPPOBJECT = 0x1;
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FCONTROL = 0x20;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

constexpr int IMPLTYPEFLAG_FDEFAULT = 0x1;
constexpr int IMPLTYPEFLAG_FSOURCE = 0x2;

enum INVOKEKIND {
    INVOKE_FUNC = DISPATCH_METHOD,
    INVOKE_PROPERTYGET = DISPATCH_PROPERTYGET,
    INVOKE_PROPERTYPUT = DISPATCH_PROPERTYPUT,
    INVOKE_PROPERTYPUTREF = DISPATCH_PROPERTYPUTREF,
};

enum FUNCKIND { FUNC_VIRTUAL = 0, FUNC_PUREVIRTUAL = 1, FUNC_NONVIRTUAL = 2, FUNC_STATIC = 3, FUNC_DISPATCH = 4 };
enum VARKIND { VAR_PERINSTANCE = 0, VAR_STATIC = 1, VAR_CONST = 2, VAR_DISPATCH = 3 };
enum CALLCONV { CC_STDCALL = 4 };
enum SYSKIND { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };

constexpr USHORT PARAMFLAG_FIN = 0x1;
constexpr USHORT PARAMFLAG_FOPT = 0x10;

constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHresult(0x8002802B);

struct TYPEDESC {
    VARTYPE vt = VT_EMPTY;
};
struct PARAMDESC {
    USHORT wParamFlags = 0;
};
struct ELEMDESC {
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
};

struct TYPEATTR {
    GUID guid{};
    LCID lcid = 0;
    MEMBERID memidConstructor = MEMBERID_NIL;
    MEMBERID memidDestructor = MEMBERID_NIL;
    ULONG cbSizeInstance = 0;
    TYPEKIND typekind = TKIND_DISPATCH;
    WORD cFuncs = 0;
    WORD cVars = 0;
    WORD cImplTypes = 0;
    WORD cbSizeVft = 0;
    WORD cbAlignment = 0;
    WORD wTypeFlags = 0;
    WORD wMajorVerNum = 0;
    WORD wMinorVerNum = 0;
};

struct FUNCDESC {
    MEMBERID memid = MEMBERID_NIL;
    FUNCKIND funckind = FUNC_DISPATCH;
    INVOKEKIND invkind = INVOKE_FUNC;
    CALLCONV callconv = CC_STDCALL;
    SHORT cParams = 0;
    SHORT cParamsOpt = 0;
    SHORT oVft = 0;
    ELEMDESC* lprgelemdescParam = nullptr; // cParams entries
    ELEMDESC elemdescFunc;                 // the result: VT_VOID when there is none
    WORD wFuncFlags = 0;
};

struct VARDESC {
    MEMBERID memid = MEMBERID_NIL;
    VARKIND varkind = VAR_DISPATCH;
    ELEMDESC elemdescVar;
    WORD wVarFlags = 0;
};

struct TLIBATTR {
    GUID guid{};
    LCID lcid = 0;
    SYSKIND syskind = SYS_WIN64;
    WORD wMajorVerNum = 0;
    WORD wMinorVerNum = 0;
    WORD wLibFlags = 0;
};

// One type of a library. Descriptions handed out (type attributes, function and variable
// descriptions) belong to the caller until it gives them back through the matching Release call.
struct ITypeInfo : IUnknown {
    static constexpr IID kIID = com::Guid("{00020401-0000-0000-C000-000000000046}");
    virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
    // index 0 .. cFuncs - 1: TYPE_E_ELEMENTNOTFOUND past the end.
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
    // index 0 .. cVars - 1: TYPE_E_ELEMENTNOTFOUND past the end.
    virtual HRESULT GetVarDesc(UINT index, VARDESC** desc) = 0;
    // The member's name, then its parameters' names, at most `max` in all (BSTRs the caller frees).
    virtual HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) = 0;
    // A class's implemented interfaces by index, as references for GetRefTypeInfo.
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT* flags) = 0;
    // The member's id for names[0] and its parameters' positions for the rest, without regard to case.
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
    // MEMBERID_NIL: the type's own name and help string; otherwise the member's. Any output may be null.
    virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** library, UINT* index) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
    virtual void ReleaseVarDesc(VARDESC* desc) = 0;

protected:
    ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
    static constexpr IID kIID = com::Guid("{00020402-0000-0000-C000-000000000046}");
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** attr) = 0;
    // index -1: the library's own name and help string.
    virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;

protected:
    ~ITypeLib() = default;
};

inline constexpr IID IID_ITypeInfo = ITypeInfo::kIID;
inline constexpr IID IID_ITypeLib = ITypeLib::kIID;

namespace com {

struct TypeLibraryDesc;

// The help string a member has when its description gives none: "method NAME" for a method,
// "property NAME" for a property.
std::string DefaultHelpString(const DispMember& member);

// A new type library object for the description (E_INVALIDARG when it is incomplete: a class
// naming an interface the library does not have).
HRESULT CreateTypeLib(const TypeLibraryDesc& description, ITypeLib** library);

// The type information of the type with `guid` in the library described, as IDispatch::GetTypeInfo
// (an interface) and IProvideClassInfo::GetClassInfo (a class) give it.
HRESULT TypeInfoOf(const TypeLibraryDesc& description, REFGUID guid, ITypeInfo** info);

// IDispatch::GetTypeInfoCount and GetTypeInfo for an object whose dispatch interface `iid` the library
// describes: one type, at index 0 (DISP_E_BADINDEX for any other).
HRESULT DescribedTypeInfoCount(UINT* count);
HRESULT DescribedTypeInfo(const TypeLibraryDesc& description, REFIID iid, UINT index, ITypeInfo** info);

} // namespace com
