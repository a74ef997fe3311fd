<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>HelpDialog</name>
    <message>
        <source>© 2026 Kalvor. All rights reserved.</source>
        <translation>© 2026 Kalvor. All rights reserved.</translation>
    </message>
    <message>
        <source>进入官网</source>
        <translation>Visit the website</translation>
    </message>
    <message>
        <source>微信公众号</source>
        <translation>WeChat official account</translation>
    </message>
    <message>
        <source>官方客服</source>
        <translation>Customer service</translation>
    </message>
    <message>
        <source>小红书</source>
        <translation>Xiaohongshu</translation>
    </message>
    <message>
        <source>哔哩哔哩</source>
        <translation>Bilibili</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>固件名称:</source>
        <translation>Firmware name:</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Version No.:</translation>
    </message>
    <message>
        <source>当前已是最新版本，无需升级!</source>
        <translation>Currently it is the latest version, no need to upgrade!</translation>
    </message>
    <message>
        <source>固件升级失败！</source>
        <translation>Firmware upgrade failed!</translation>
    </message>
    <message>
        <source>固件升级成功！</source>
        <translation>Firmware upgrade succeeded!</translation>
    </message>
    <message>
        <source>检测到新的固件版本，请确认是否升级</source>
        <translation>New firmware version detected, please confirm whether to upgrade</translation>
    </message>
    <message>
        <source>当前已是最新版本，无需升级</source>
        <translation>Currently, it is the latest version, no need to upgrade</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware update</translation>
    </message>
</context>
<context>
    <name>Trans</name>
    <message>
        <source>TargetLanguage</source>
        <translation>English</translation>
    </message>
</context>
</TS>
